#pragma once

#include <QString>
#include <QUuid>

// A new random UUID in its 36-character text form, upper case. Ids are compared
// and sorted as text, so every id the program makes uses this one form.
inline QString newUUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The same form, for the ids of records the program keeps (notes, pedal
// events): a version-4 UUID from a per-thread generator seeded once from the
// system's, so that reading or making a hundred thousand notes does not make a
// hundred thousand system calls. Unique, not unguessable: ids sent to other
// parties use newUUIDString.
QString newRecordUUIDString();
