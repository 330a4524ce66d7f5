#pragma once

// Builds Standard MIDI File bytes by hand, for fixtures that show one fault,
// and reads them.

#include "model/MIDIFileReader.h"

#include <QByteArray>
#include <QList>
#include <initializer_list>

namespace midibytes {

inline QByteArray bigEndian(quint32 value, int byteCount)
{
    QByteArray bytes;
    for (int i = byteCount - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

inline QByteArray variableLength(quint32 value)
{
    QByteArray bytes(1, char(value & 0x7F));
    while (value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

inline QByteArray raw(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int byte : bytes)
        out.append(char(byte));
    return out;
}

// An event `delta` ticks after the previous one, with its bytes as given
// (a status byte may be left out for running status).
inline QByteArray message(quint32 delta, std::initializer_list<int> bytes)
{
    return variableLength(delta) + raw(bytes);
}

inline QByteArray meta(quint32 delta, int type, const QByteArray &data)
{
    return variableLength(delta) + raw({0xFF, type}) + variableLength(quint32(data.size())) + data;
}

inline QByteArray tempo(quint32 delta, quint32 microsecondsPerQuarter)
{
    return meta(delta, 0x51, bigEndian(microsecondsPerQuarter, 3));
}

inline QByteArray timeSignature(quint32 delta, int numerator, int denominatorPower)
{
    return meta(delta, 0x58, raw({numerator, denominatorPower, 24, 8}));
}

inline QByteArray chunk(const char *id, const QByteArray &data)
{
    return QByteArray(id, 4) + bigEndian(quint32(data.size()), 4) + data;
}

// A track chunk of `events`, closed by an end-of-track event `endDelta` ticks
// after the last of them.
inline QByteArray track(const QByteArray &events, quint32 endDelta = 0)
{
    return chunk("MTrk", events + meta(endDelta, 0x2F, {}));
}

inline QByteArray header(int format, int trackCount, int division)
{
    return chunk("MThd", bigEndian(quint32(format), 2) + bigEndian(quint32(trackCount), 2)
                             + bigEndian(quint32(division), 2));
}

inline QByteArray file(int format, int division, const QList<QByteArray> &tracks)
{
    QByteArray bytes = header(format, int(tracks.size()), division);
    for (const QByteArray &t : tracks)
        bytes += t;
    return bytes;
}

// One track of format 0 at 480 ticks per quarter note (120 quarter notes per
// minute unless the events change it, so one tick is 1/960 s).
inline QByteArray singleTrack(const QByteArray &events, quint32 endDelta = 0)
{
    return file(0, 480, {track(events, endDelta)});
}

// Times and beats of a read compare equal within this.
constexpr double tolerance = 1e-6;

// The result of reading `bytes`; a failed read ends the test program.
inline MIDIFileReader::Result readOrFail(const QByteArray &bytes)
{
    MIDIFileReader::Outcome outcome = MIDIFileReader::read(bytes, QStringLiteral("test.mid"));
    if (const auto *error = std::get_if<ScoreloomError>(&outcome))
        qFatal("read failed: %d %s", error->code, qPrintable(error->message));
    return std::get<MIDIFileReader::Result>(std::move(outcome));
}

} // namespace midibytes
