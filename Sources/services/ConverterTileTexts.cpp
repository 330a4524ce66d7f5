/*
 * Supplies the name, detail line, symbol and tint shown for a converter. pickerDetails() holds the
 * fixed set for a profile's kind, and converterTileTexts() starts from it and replaces name and
 * detail when a catalog record is given.
 */
#include "services/ConverterTileTexts.h"

#include <QStringList>

namespace {

QColor tint(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

ConverterTileTexts texts(const char *name, const char *detail, const char *symbol, const QColor &color)
{
    // The detail strings contain "·", which is outside ASCII, so they need UTF-8 decoding; symbol
    // names are plain ASCII keys.
    return {QString::fromUtf8(name), QString::fromUtf8(detail), QString::fromLatin1(symbol), color};
}

} // namespace

ConverterTileTexts pickerDetails(const SourceProfile &profile)
{
    using Kind = SourceProfile::Kind;
    switch (profile.kind()) {
    case Kind::pianoAI:
        return texts("Piano", "Model 1.3.3 · Cloud", "pianokeys", tint(0.73, 0.55, 1.0));
    case Kind::guitarPicked:
        return texts("Picked Guitar", "Model 0.1.0 · Cloud", "guitars", tint(1.0, 0.71, 0.4));
    case Kind::guitarStrummed:
        return texts("Strummed Guitar", "Model 0.1.0 · Cloud", "guitars", tint(1.0, 0.71, 0.4));
    case Kind::drums:
        return texts("Drum Set", "Model 1.1 · Cloud", "drum-kit", tint(1.0, 0.49, 0.59));
    case Kind::vocalSolo:
        return texts("Solo Vocals", "Experimental · Cloud", "music.mic", tint(0.44, 0.85, 0.73));
    case Kind::vocalHarmony:
        return texts("Vocal Harmony", "Experimental · Cloud", "person.2.wave.2", tint(0.44, 0.85, 0.73));
    // Takes every kind not listed above, so a newly added kind shows these texts until it gets its
    // own case.
    default:
        // The dark appearance's system cyan.
        return texts("Basic Pitch", "Offline", "waveform", QColor(100, 210, 255));
    }
}

ConverterTileTexts converterTileTexts(const SourceProfile &profile, const std::optional<DesktopModel> &model)
{
    ConverterTileTexts result = pickerDetails(profile);
    if (!model)
        return result;
    // Version "2.0" with beta set gives "Model 2.0 · Beta · Cloud"; without a version or beta,
    // just "Cloud" remains.
    QStringList parts;
    if (!model->version.isEmpty())
        parts << QStringLiteral("Model ") + model->version;
    if (model->beta)
        parts << QStringLiteral("Beta");
    parts << QStringLiteral("Cloud");
    result.name = model->name;
    result.detail = parts.join(QStringLiteral(" · "));
    return result;
}
