/*
 * Supplies two ready-made values for document tests: a project with its fields filled in and a
 * plugin state map. Both are built afresh on each call, so a test may change its copy. Many of the
 * values are picked to expose loss when they are written and read back.
 */
#pragma once

#include "documents/ProjectModel.h"

#include <QVariantMap>

// A project that uses every key: bent notes, pedal, a beat map with a trim and
// bar starts, an imported MIDI file with tempo and meter changes, an
// instrument, editor settings and a generated transcription.
inline TranscriptionProject fullProjectFixture()
{
    TranscriptionProject project;
    project.format = QStringLiteral("Scoreloom Project");
    project.sourcePath = QStringLiteral("Media/source.wav");
    project.midiSourcePath = QStringLiteral("MIDI/source.mid");
    project.tempoMapSourcePath = QStringLiteral("MIDI/tempo-map.mid");
    project.midiTempoEvents = {{0, 0, 120}, {8, 4, 90.5}};
    project.midiMeterEvents = {{0, 0, 4, 4}, {16, 9.3333333333333339, 7, 8}};
    project.sourceProfile = QStringLiteral("piano_ai_132");
    project.primaryInstrument = QStringLiteral("Piano - Model 1.3.2");
    project.instrumentModel = QStringLiteral("scoreloom-piano-v1.3.2");
    project.midiPreviewMode = QStringLiteral("both");
    project.audioUnitEntry = ProjectAudioUnitEntry::instrument;
    // 0xFFFFFFFFu is the largest unsigned 32-bit number; passed through a signed int it would come
    // back as -1.
    project.audioUnit = {0x61756d75, 0x50696e6f, 0xFFFFFFFFu, QStringLiteral("mda Piano")};
    project.audioUnitStatePath = QStringLiteral("AudioUnitState.plist");
    // Needs all 17 significant digits to survive as text. The end time 2.0000000000000004 below is
    // the next double above 2 and would read back as 2 with fewer digits.
    project.duration = 12.345678901234567;
    project.notes = {
        {QStringLiteral("A1B2C3D4-0000-4000-8000-000000000001"), 0.1, 0.6, 60, 101, QStringLiteral("edited"),
         {{0, 0}, {0.25, 0.5}, {0.75, -1.3333333333333333}}},
        {QStringLiteral("A1B2C3D4-0000-4000-8000-000000000002"), 1.0 / 3.0, 2.0000000000000004, 64, 1,
         QStringLiteral("prediction"), {}},
        {QStringLiteral("ümlaut “id”"), 5, 5.5, 21, 127, QStringLiteral("consensus"), {{1, 12}}},
    };
    project.generatedDiagnosticNotes = {{QStringLiteral("G1"), 0.1, 0.5, 60, 90, QStringLiteral("generated"), {}}};
    project.generatedDiagnosticPedals = {{QStringLiteral("GP1"), 0.2, 127}};
    project.generatedDiagnosticDate = 1718000000.25;
    project.pedalEvents = {{QStringLiteral("P1"), 0.5, 127}, {QStringLiteral("P2"), 1.25, 0}};
    ProjectRhythm rhythm;
    rhythm.beats = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5};
    rhythm.trimStart = 0.25;
    rhythm.trimEnd = 11.75;
    // Indices into the seven beats, not times: the bars begin at 0.5 s and 2.5 s.
    rhythm.barStarts = {0, 4};
    // 3/8 differs from both imported meter events, 4/4 and 7/8, so mixing up the two sources would
    // show.
    rhythm.meterNumerator = 3;
    rhythm.meterDenominator = 8;
    project.rhythm = rhythm;
    project.editor = ProjectEditorSettings{16, 0.75, false, true, 64};
    return project;
}

// The state of mda Piano as the instrument host hands it over: the plugin and
// its control port values.
inline QVariantMap pianoStateFixture()
{
    // The map mixes nested maps, lists, integers, fractions, a boolean and bytes. The integers are
    // given as qint64 to keep them apart from doubles. The blob states its length of 3 because its
    // first byte is zero, where a C string would end.
    return {
        {QStringLiteral("plugin"), QStringLiteral("http://drobilla.net/plugins/mda/Piano")},
        {QStringLiteral("ports"),
         QVariantMap{{QStringLiteral("envelope_decay"), 0.5},
                     {QStringLiteral("envelope_release"), 0.5},
                     {QStringLiteral("hardness_offset"), 0.5},
                     {QStringLiteral("polyphony"), qint64(32)},
                     {QStringLiteral("fine_tuning"), -0.01}}},
        {QStringLiteral("blob"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("enabled"), true},
        {QStringLiteral("history"), QVariantList{qint64(-5), QStringLiteral("x"), 1e-300}},
    };
}
