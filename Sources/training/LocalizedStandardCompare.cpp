#include "training/LocalizedStandardCompare.h"

#include <QCollator>

int localizedStandardCompare(const QString &a, const QString &b)
{
    static const QCollator collator = [] {
        // The C locale has no collation of its own and would compare code
        // points, ignoring case and digit runs alike; English rules stand in.
        const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
        QCollator made(locale);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        made.setNumericMode(true);
        return made;
    }();
    return collator.compare(a, b);
}
