/*
 * Derives a source's name and ID from its port name, and composes the text shown for it.
 */
#include "audio/MIDIInputSource.h"

#include <QRegularExpression>
#include <QStringList>

QString MIDIInputSource::displayName() const
{
    QStringList kept;
    for (const QString &part : {manufacturer, model}) {
        // A part equal to the name is left out: name and manufacturer "Keys" with model "Mini"
        // give "Keys · Mini".
        if (!part.isEmpty() && part != name)
            kept.append(part);
    }
    return kept.isEmpty() ? name : name + QStringLiteral(" · ") + kept.join(QLatin1Char(' '));
}

MIDIInputSource MIDIInputSource::fromPortName(const QString &portName, std::uint32_t endpoint)
{
    static const QRegularExpression portNumbers(QStringLiteral("\\s+\\d+:\\d+$"));
    QString name = portName;
    name.remove(portNumbers);
    // A port name of only " 24:0" leaves nothing, so the position stands in: "MIDI Input 3" for
    // endpoint 3.
    if (name.isEmpty())
        name = QStringLiteral("MIDI Input %1").arg(endpoint);

    // 32-bit FNV-1a of the name.
    std::uint32_t hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        // The cast matters where char is signed: a UTF-8 byte above 127 would otherwise be
        // sign-extended and flip the upper bits of the hash.
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    MIDIInputSource source;
    source.endpoint = endpoint;
    source.uniqueID = std::int32_t(hash);
    source.name = name;
    return source;
}
