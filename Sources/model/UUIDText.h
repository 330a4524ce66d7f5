#pragma once

#include <QString>
#include <QUuid>

// A new random UUID in its 36-character text form, upper case. Ids are compared
// and sorted as text, so every id the program makes uses this one form.
inline QString newUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
