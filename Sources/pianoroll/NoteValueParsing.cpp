/*
 * Reads typed text in two steps: an anchored pattern settles the form, then Qt converts it and the
 * range is checked.
 */
#include "pianoroll/NoteValueParsing.h"

#include <QRegularExpression>
#include <cmath>

std::optional<double> parsePositiveDecimal(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Zero and negative numbers match the pattern and are refused here.
    if (!ok || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

std::optional<int> parseWholeNumber(const QString &text, int lower, int upper)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // A number too large for int passes the pattern but clears ok.
    const int value = text.toInt(&ok);
    if (!ok || value < lower || value > upper)
        return std::nullopt;
    return value;
}
