'use strict';
// Runs the Basic Pitch note model on 22050 Hz mono float32 samples.
//
//   node note_model.js SETTINGS_JSON
//
// Standard input is a regular file of the samples, read by position. The
// settings name two more open files: "outputsFd", scratch space for the model's
// outputs, and "notesFd", which receives one JSON line {"notes": [...]} per
// stretch of the audio, notes in time order: start and end in seconds, MIDI
// pitch, the model's amplitude and one bend value per frame (1/3 semitones).
// Standard output carries only short {"progress": 0..1} lines.
//
// The windows are spread over worker threads, which keep their outputs in the
// scratch file; the notes are then found one stretch at a time, each with a
// margin on both sides, so memory does not grow with the length of the audio.
// With a "candidates" array of settings, the notes of each stretch are found
// once per candidate and every line carries the candidate's index.
// Every worker loads the model from the files of the npm package; nothing is fetched.

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');

const SAMPLE_RATE = 22050;
const FFT_HOP = 256;
const WINDOW_SAMPLES = SAMPLE_RATE * 2 - FFT_HOP; // 43844
const OVERLAP_FRAMES = 30;
const HALF_OVERLAP = OVERLAP_FRAMES / 2;
const OVERLAP_SAMPLES = OVERLAP_FRAMES * FFT_HOP;
const WINDOW_HOP = WINDOW_SAMPLES - OVERLAP_SAMPLES; // 36164
const FRAMES_PER_WINDOW = 172;
const KEPT_FRAMES = FRAMES_PER_WINDOW - OVERLAP_FRAMES; // 142
const PITCH_BINS = 88;
const CONTOUR_BINS = 264;
const RECORD_VALUES = KEPT_FRAMES * (2 * PITCH_BINS + CONTOUR_BINS);
const RECORD_BYTES = RECORD_VALUES * 4;
const STRETCH_FRAMES = 60 * KEPT_FRAMES; // about 99 s
const MARGIN_FRAMES = 10 * KEPT_FRAMES; // about 16 s
const MODEL_SHARE = 0.95;
const pause = new Int32Array(new SharedArrayBuffer(4));

const packageDir = path.dirname(require.resolve('@spotify/basic-pitch/package.json'));
const modelDir = path.join(packageDir, 'model');

// Frame f of the joined output lies in window floor(f / 142); each window
// starts 36164 samples after the previous one, so its frames are placed from
// the window's own start rather than at a uniform 256-sample pitch.
function frameTime(frame) {
  const window = Math.floor(frame / KEPT_FRAMES);
  const inWindow = frame - window * KEPT_FRAMES;
  return (window * WINDOW_HOP + inWindow * FFT_HOP) / SAMPLE_RATE;
}

function windowCount(sampleCount) {
  // Enough windows that every sample lies under a kept frame.
  return Math.max(1, Math.ceil(sampleCount / WINDOW_HOP));
}

function windowSamples(sampleCount, index) {
  // The audio is preceded by half an overlap of silence and padded with
  // silence at its end, so the first kept frame sits at time 0.
  const window = new Float32Array(WINDOW_SAMPLES);
  const begin = index * WINDOW_HOP - OVERLAP_SAMPLES / 2;
  const from = Math.max(0, begin);
  const to = Math.min(sampleCount, begin + WINDOW_SAMPLES);
  if (to > from) readAll(0, Buffer.from(window.buffer, (from - begin) * 4, (to - from) * 4), from * 4);
  return window;
}

function readAll(fd, buffer, position) {
  let done = 0;
  while (done < buffer.length) {
    const count = fs.readSync(fd, buffer, done, buffer.length - done, position + done);
    if (count === 0) throw new Error('the samples file ended early');
    done += count;
  }
}

// Writes every byte: a pipe that Node has made non-blocking takes only part
// of a long write, and refuses a write while it is full.
function writeAll(fd, text, position = null) {
  const bytes = Buffer.from(text);
  let done = 0;
  while (done < bytes.length) {
    try {
      done += fs.writeSync(fd, bytes, done, bytes.length - done, position === null ? null : position + done);
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
      Atomics.wait(pause, 0, 0, 5);
    }
  }
}

async function loadModel(tf) {
  const model = JSON.parse(fs.readFileSync(path.join(modelDir, 'model.json'), 'utf8'));
  const weightEntries = [];
  const buffers = [];
  for (const group of model.weightsManifest) {
    weightEntries.push(...group.weights);
    for (const file of group.paths) buffers.push(fs.readFileSync(path.join(modelDir, file)));
  }
  const joined = Buffer.concat(buffers);
  const weightData = joined.buffer.slice(joined.byteOffset, joined.byteOffset + joined.byteLength);
  return tf.loadGraphModel(tf.io.fromMemory({
    modelTopology: model.modelTopology,
    weightSpecs: weightEntries,
    weightData,
    format: model.format,
    generatedBy: model.generatedBy,
    convertedBy: model.convertedBy,
  }));
}

async function workerMain() {
  const tf = require('@tensorflow/tfjs');
  const wasm = require('@tensorflow/tfjs-backend-wasm');
  wasm.setWasmPaths(path.dirname(require.resolve('@tensorflow/tfjs-backend-wasm')) + path.sep);
  await tf.setBackend('wasm');
  await tf.ready();
  const model = await loadModel(tf);
  const { sampleCount, outputsFd, first, last } = workerData;
  for (let index = first; index < last; index++) {
    const outputs = tf.tidy(() => {
      const input = tf.tensor3d(windowSamples(sampleCount, index), [1, WINDOW_SAMPLES, 1]);
      const [frames, onsets, contours] = model.execute(input, ['Identity_1', 'Identity_2', 'Identity']);
      const keep = (t) => t.slice([0, HALF_OVERLAP, 0], [1, KEPT_FRAMES, -1]);
      return [keep(frames), keep(onsets), keep(contours)];
    });
    const record = new Float32Array(RECORD_VALUES);
    let offset = 0;
    for (const tensor of outputs) {
      const values = tensor.dataSync();
      record.set(values, offset);
      offset += values.length;
      tensor.dispose();
    }
    writeAll(outputsFd, Buffer.from(record.buffer), index * RECORD_BYTES);
    parentPort.postMessage(index);
  }
}

async function runWindows(sampleCount, windows, workerCount, outputsFd) {
  let done = 0;
  const perWorker = Math.ceil(windows / workerCount);
  const jobs = [];
  for (let first = 0; first < windows; first += perWorker) {
    const last = Math.min(windows, first + perWorker);
    jobs.push(new Promise((resolve, reject) => {
      const worker = new Worker(__filename, { workerData: { sampleCount, outputsFd, first, last } });
      worker.on('message', () => {
        done += 1;
        writeAll(1, JSON.stringify({ progress: MODEL_SHARE * done / windows }) + '\n');
      });
      worker.on('error', reject);
      worker.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`note model worker stopped with status ${code}`))));
    }));
  }
  await Promise.all(jobs);
}

// Frame rows [first, last) of the model's outputs: frames, onsets and contours.
function readRows(outputsFd, first, last) {
  const frames = [];
  const onsets = [];
  const contours = [];
  for (let window = Math.floor(first / KEPT_FRAMES); window * KEPT_FRAMES < last; window++) {
    const record = new Float32Array(RECORD_VALUES);
    readAll(outputsFd, Buffer.from(record.buffer), window * RECORD_BYTES);
    const from = Math.max(first, window * KEPT_FRAMES) - window * KEPT_FRAMES;
    const to = Math.min(last, (window + 1) * KEPT_FRAMES) - window * KEPT_FRAMES;
    const onsetBase = KEPT_FRAMES * PITCH_BINS;
    const contourBase = 2 * onsetBase;
    for (let row = from; row < to; row++) {
      frames.push(Array.from(record.subarray(row * PITCH_BINS, (row + 1) * PITCH_BINS)));
      onsets.push(Array.from(record.subarray(onsetBase + row * PITCH_BINS, onsetBase + (row + 1) * PITCH_BINS)));
      contours.push(Array.from(record.subarray(contourBase + row * CONTOUR_BINS, contourBase + (row + 1) * CONTOUR_BINS)));
    }
  }
  return { frames, onsets, contours };
}

// The positive frame difference that the library adds to the onsets ("infer
// onsets"): the smaller of the rises over one and two frames, 0 in the first two.
function frameRises(frames, row) {
  if (row < 2) return new Array(PITCH_BINS).fill(0);
  return frames[row].map((v, c) => Math.max(0, Math.min(v - frames[row - 1][c], v - frames[row - 2][c])));
}

// The largest onset and frame rise over the whole audio: the library scales
// the rises by their ratio, so every stretch must use the same one.
function inferenceScale(outputsFd, frameCount) {
  let onsetMax = 0;
  let riseMax = 0;
  let previous = [];
  for (let first = 0; first < frameCount; first += STRETCH_FRAMES) {
    const last = Math.min(frameCount, first + STRETCH_FRAMES);
    const { frames, onsets } = readRows(outputsFd, first, last);
    const joined = previous.concat(frames);
    for (let row = 0; row < frames.length; row++) {
      for (const v of onsets[row]) onsetMax = Math.max(onsetMax, v);
      const rises = first + row < 2 ? [] : frameRises(joined, row + previous.length);
      for (const v of rises) riseMax = Math.max(riseMax, v);
    }
    previous = frames.slice(-2);
  }
  return riseMax > 0 ? onsetMax / riseMax : 0;
}

function stretchNotes(outputsFd, frameCount, first, last, scale, settings) {
  const { outputToNotesPoly, addPitchBendsToNoteEvents } = require('@spotify/basic-pitch');
  const from = Math.max(0, first - MARGIN_FRAMES);
  const to = Math.min(frameCount, last + MARGIN_FRAMES);
  const { frames, onsets, contours } = readRows(outputsFd, from, to);
  const inferred = onsets.map((row, r) => {
    const rises = r < 2 ? null : frameRises(frames, r);
    return rises ? row.map((v, c) => Math.max(v, scale * rises[c])) : row.slice();
  });
  const events = outputToNotesPoly(frames, inferred, settings.onsetThreshold ?? 0.6,
    settings.frameThreshold ?? 0.3, settings.minimumFrames ?? 5, false, null, null, false, 11)
    .filter((note) => note.startFrame + from >= first && note.startFrame + from < last);
  const notes = addPitchBendsToNoteEvents(contours, events).map((note) => ({
    start: frameTime(from + note.startFrame),
    end: frameTime(from + note.startFrame + note.durationFrames),
    pitch: note.pitchMidi,
    amplitude: note.amplitude,
    bends: note.pitchBends || [],
  }));
  notes.sort((a, b) => a.start - b.start || a.pitch - b.pitch);
  return notes;
}

async function main() {
  const settings = JSON.parse(process.argv[2] || '{}');
  const { outputsFd, notesFd } = settings;
  const sampleCount = Math.floor(fs.fstatSync(0).size / 4);
  if (sampleCount < FFT_HOP) {
    writeAll(notesFd, JSON.stringify({ notes: [] }) + '\n');
    return;
  }
  const windows = windowCount(sampleCount);
  const cpus = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  const workerCount = Math.max(1, Math.min(settings.workers || 4, cpus, windows));
  await runWindows(sampleCount, windows, workerCount, outputsFd);

  let frameCount = 0;
  while (frameCount < windows * KEPT_FRAMES && frameTime(frameCount) < sampleCount / SAMPLE_RATE) frameCount += 1;
  const scale = inferenceScale(outputsFd, frameCount);
  const candidates = Array.isArray(settings.candidates) ? settings.candidates : [settings];
  for (let first = 0; first < frameCount; first += STRETCH_FRAMES) {
    const last = Math.min(frameCount, first + STRETCH_FRAMES);
    candidates.forEach((candidate, index) => {
      const notes = stretchNotes(outputsFd, frameCount, first, last, scale, candidate);
      writeAll(notesFd, JSON.stringify({ candidate: index, notes }) + '\n');
    });
    writeAll(1, JSON.stringify({ progress: MODEL_SHARE + (1 - MODEL_SHARE) * last / frameCount }) + '\n');
  }
}

function fail(error) {
  const code = error && error.code ? ` (${error.code})` : '';
  process.stderr.write(`${error && error.message ? error.message : error}${code}\n`);
  process.exit(1);
}

if (isMainThread) {
  main().catch(fail);
} else {
  workerMain().catch(fail);
}
