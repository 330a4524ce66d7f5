'use strict';
// Runs the Basic Pitch note model on 22050 Hz mono float32 samples.
//
//   node note_model.js SAMPLES.f32 SETTINGS_JSON   ("-" reads the samples from standard input)
//
// Standard output carries one JSON object per line: {"progress": 0..1} while the
// model runs, then {"notes": [...]} with start and end in seconds, MIDI pitch,
// the model's amplitude and one bend value per frame (1/3 semitones).
// The windows are spread over worker threads; every worker loads the model from
// the files of the npm package, so nothing is fetched.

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

function windowSamples(samples, index) {
  // The audio is preceded by half an overlap of silence and padded with
  // silence at its end, so the first kept frame sits at time 0.
  const window = new Float32Array(WINDOW_SAMPLES);
  const begin = index * WINDOW_HOP - OVERLAP_SAMPLES / 2;
  const from = Math.max(0, begin);
  const to = Math.min(samples.length, begin + WINDOW_SAMPLES);
  if (to > from) window.set(samples.subarray(from, to), from - begin);
  return window;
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
  const samples = new Float32Array(workerData.samples);
  for (let index = workerData.first; index < workerData.last; index++) {
    const outputs = tf.tidy(() => {
      const input = tf.tensor3d(windowSamples(samples, index), [1, WINDOW_SAMPLES, 1]);
      const [frames, onsets, contours] = model.execute(input, ['Identity_1', 'Identity_2', 'Identity']);
      const keep = (t) => t.slice([0, HALF_OVERLAP, 0], [1, KEPT_FRAMES, -1]);
      return [keep(frames), keep(onsets), keep(contours)];
    });
    const data = outputs.map((t) => t.dataSync().slice());
    outputs.forEach((t) => t.dispose());
    parentPort.postMessage({ index, frames: data[0], onsets: data[1], contours: data[2] },
      data.map((d) => d.buffer));
  }
}

function rows(flat, width, count) {
  const out = new Array(count);
  for (let i = 0; i < count; i++) out[i] = Array.from(flat.subarray(i * width, (i + 1) * width));
  return out;
}

function writeLine(object) {
  fs.writeSync(1, JSON.stringify(object) + '\n');
}

async function runWindows(samples, windows, workerCount) {
  const results = new Array(windows);
  const shared = new SharedArrayBuffer(samples.byteLength);
  new Float32Array(shared).set(samples);
  let done = 0;
  const perWorker = Math.ceil(windows / workerCount);
  const jobs = [];
  for (let first = 0; first < windows; first += perWorker) {
    const last = Math.min(windows, first + perWorker);
    jobs.push(new Promise((resolve, reject) => {
      const worker = new Worker(__filename, { workerData: { samples: shared, first, last } });
      worker.on('message', (message) => {
        results[message.index] = message;
        done += 1;
        writeLine({ progress: done / windows });
      });
      worker.on('error', reject);
      worker.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`note model worker stopped with status ${code}`))));
    }));
  }
  await Promise.all(jobs);
  return results;
}

function join(results, key, width) {
  const joined = new Float32Array(results.length * KEPT_FRAMES * width);
  results.forEach((result, i) => joined.set(result[key], i * KEPT_FRAMES * width));
  return joined;
}

async function main() {
  const [samplePath, settingsText] = process.argv.slice(2);
  const settings = JSON.parse(settingsText || '{}');
  const raw = fs.readFileSync(samplePath === '-' ? 0 : samplePath);
  const samples = new Float32Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.byteLength - (raw.byteLength % 4)));
  if (samples.length < FFT_HOP) {
    writeLine({ notes: [] });
    return;
  }
  const windows = windowCount(samples.length);
  const cpus = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  const workerCount = Math.max(1, Math.min(settings.workers || 4, cpus, windows));
  const results = await runWindows(samples, windows, workerCount);

  const { outputToNotesPoly, addPitchBendsToNoteEvents } = require('@spotify/basic-pitch');
  const available = windows * KEPT_FRAMES;
  let frameCount = 0;
  while (frameCount < available && frameTime(frameCount) < samples.length / SAMPLE_RATE) frameCount += 1;
  const frames = rows(join(results, 'frames', PITCH_BINS), PITCH_BINS, frameCount);
  const onsets = rows(join(results, 'onsets', PITCH_BINS), PITCH_BINS, frameCount);
  const contours = rows(join(results, 'contours', CONTOUR_BINS), CONTOUR_BINS, frameCount);

  const events = outputToNotesPoly(frames, onsets, settings.onsetThreshold ?? 0.6,
    settings.frameThreshold ?? 0.3, settings.minimumFrames ?? 5, true, null, null, false, 11);
  const bent = addPitchBendsToNoteEvents(contours, events);
  const notes = bent.map((note) => ({
    start: frameTime(note.startFrame),
    end: frameTime(note.startFrame + note.durationFrames),
    pitch: note.pitchMidi,
    amplitude: note.amplitude,
    bends: note.pitchBends || [],
  }));
  notes.sort((a, b) => a.start - b.start || a.pitch - b.pitch);
  writeLine({ notes });
}

if (isMainThread) {
  main().catch((error) => {
    process.stderr.write(`${error && error.message ? error.message : error}\n`);
    process.exit(1);
  });
} else {
  workerMain().catch((error) => {
    process.stderr.write(`${error && error.message ? error.message : error}\n`);
    process.exit(1);
  });
}
