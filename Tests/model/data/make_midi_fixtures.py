#!/usr/bin/python3
"""Writes the MIDI reader's fixtures with mido, and what mido itself reads back
from them (times in seconds through its own tempo handling) as JSON.

Run with Debian's interpreter, which has python3-mido:
    /usr/bin/python3 Tests/model/data/make_midi_fixtures.py
"""
import json
import os
from collections import defaultdict, deque

import mido

HERE = os.path.dirname(os.path.abspath(__file__))
TPB = 480


def track(*messages):
    t = mido.MidiTrack()
    t.extend(messages)
    return t


def at(events):
    """Messages from (absolute tick, message) pairs, stably ordered by tick."""
    out = []
    now = 0
    for tick, msg in sorted(events, key=lambda e: e[0]):
        out.append(msg.copy(time=tick - now))
        now = tick
    return track(*out)


def format1():
    conductor = at([
        (0, mido.MetaMessage('track_name', name='Conductor')),
        (0, mido.MetaMessage('set_tempo', tempo=500000)),
        (0, mido.MetaMessage('time_signature', numerator=4, denominator=4)),
        (720, mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(90))),   # mid-bar, beat 1.5
        (1920, mido.MetaMessage('time_signature', numerator=3, denominator=4)),  # beat 4
        (3120, mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(150))),  # beat 6.5
    ])
    N = mido.Message
    melody = at([
        (0, N('program_change', channel=0, program=1)),
        (0, N('note_on', channel=0, note=60, velocity=90)),
        (480, N('note_on', channel=0, note=60, velocity=0)),      # zero-velocity note-off
        (480, N('note_on', channel=0, note=62, velocity=80)),
        (480, N('note_on', channel=0, note=64, velocity=70)),      # running status
        (960, N('note_on', channel=0, note=62, velocity=0)),
        (1200, N('note_off', channel=0, note=64, velocity=40)),
        # overlapping notes of one pitch: the first note-off ends the first note-on
        (1440, N('note_on', channel=0, note=67, velocity=100)),
        (1680, N('note_on', channel=0, note=67, velocity=60)),
        (2160, N('note_on', channel=0, note=67, velocity=0)),
        (2400, N('note_on', channel=0, note=67, velocity=0)),
        (2640, mido.MetaMessage('marker', text='B')),
        (2880, N('note_on', channel=0, note=72, velocity=110)),
        (3600, N('note_off', channel=0, note=72)),
    ])
    bent = at([
        (0, mido.MetaMessage('track_name', name='Bent')),
        (0, N('control_change', channel=1, control=101, value=0)),
        (0, N('control_change', channel=1, control=100, value=0)),
        (0, N('control_change', channel=1, control=6, value=12)),
        (960, N('note_on', channel=1, note=50, velocity=100)),
        (1200, N('pitchwheel', channel=1, pitch=4096)),
        (1440, N('pitchwheel', channel=1, pitch=8191)),
        (1680, N('pitchwheel', channel=1, pitch=0)),
        (1920, N('note_off', channel=1, note=50)),
        (960, N('control_change', channel=1, control=64, value=127)),
        (1900, N('control_change', channel=1, control=64, value=0)),
        (2000, N('sysex', data=[0x7E, 0x7F, 0x09, 0x01])),
        (2400, N('aftertouch', channel=1, value=30)),
    ])
    pedal_only = at([
        (240, N('control_change', channel=5, control=64, value=100)),
        (3000, N('control_change', channel=5, control=64, value=0)),
    ])
    mid = mido.MidiFile(type=1, ticks_per_beat=TPB)
    mid.tracks.extend([conductor, melody, bent, pedal_only])
    return mid


def format0():
    N = mido.Message
    mid = mido.MidiFile(type=0, ticks_per_beat=96)
    mid.tracks.append(at([
        (0, mido.MetaMessage('set_tempo', tempo=400000)),
        (0, mido.MetaMessage('time_signature', numerator=6, denominator=8)),
        (0, N('note_on', channel=3, note=48, velocity=64)),
        (144, N('note_on', channel=3, note=48, velocity=0)),
        (144, N('note_on', channel=3, note=55, velocity=64)),
        (192, mido.MetaMessage('set_tempo', tempo=600000)),
        (288, N('note_off', channel=3, note=55)),
        (300, N('note_on', channel=9, note=36, velocity=127)),
        (310, N('note_off', channel=9, note=36)),
    ]))
    return mid


def format2():
    N = mido.Message
    mid = mido.MidiFile(type=2, ticks_per_beat=240)
    mid.tracks.append(at([
        (0, N('note_on', channel=0, note=70, velocity=50)),
        (240, N('note_off', channel=0, note=70)),
    ]))
    mid.tracks.append(at([
        (480, N('note_on', channel=2, note=71, velocity=51)),
        (960, N('note_off', channel=2, note=71)),
    ]))
    return mid


def read_back(mid):
    """What mido makes of the file: every track merged, with its own seconds."""
    notes, pedal, tempos, meters = [], [], [], []
    sounding = defaultdict(deque)
    tempo = 500000
    ticks = 0
    seconds = 0.0
    for msg in mido.merge_tracks(mid.tracks):
        ticks += msg.time
        seconds += mido.tick2second(msg.time, mid.ticks_per_beat, tempo)
        beat = ticks / mid.ticks_per_beat
        if msg.type == 'set_tempo':
            tempo = msg.tempo
            tempos.append({'beat': beat, 'time': seconds, 'bpm': 60e6 / msg.tempo})
        elif msg.type == 'time_signature':
            meters.append({'beat': beat, 'time': seconds,
                           'numerator': msg.numerator, 'denominator': msg.denominator})
        elif msg.type == 'note_on' and msg.velocity > 0:
            sounding[(msg.channel, msg.note)].append((seconds, msg.velocity))
        elif msg.type in ('note_on', 'note_off'):
            start, velocity = sounding[(msg.channel, msg.note)].popleft()
            notes.append({'start': start, 'end': seconds, 'pitch': msg.note, 'velocity': velocity})
        elif msg.type == 'control_change' and msg.control == 64:
            pedal.append({'time': seconds, 'value': msg.value})
    notes.sort(key=lambda n: (n['start'], n['pitch']))
    return {'notes': notes, 'pedal': pedal, 'tempo': tempos, 'meter': meters}


def main():
    expected = {}
    for name, make in (('format1.mid', format1), ('format0.mid', format0), ('format2.mid', format2)):
        path = os.path.join(HERE, name)
        make().save(path)
        expected[name] = read_back(mido.MidiFile(path))
    with open(os.path.join(HERE, 'midi_fixtures.json'), 'w') as out:
        json.dump(expected, out, indent=1, sort_keys=True)
        out.write('\n')


if __name__ == '__main__':
    main()
