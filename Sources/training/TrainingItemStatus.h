#pragma once

#include "model/ScoreloomError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

// The JSON object of an item record, or nothing when it cannot be read or is no object.
std::optional<QJsonObject> readItemRecord(const QString &path);

// Sets "status" and "training_updated_at" of the record at `path`, keeping
// every other key as it is on disk, and replaces the file atomically.
std::optional<ScoreloomError> writeItemStatus(const QString &path, const QString &status, const QString &time);

// A record's bytes as they were before it was queued.
struct ItemRecordSnapshot {
    QString path;
    QByteArray contents;

    bool operator==(const ItemRecordSnapshot &) const = default;
};

// Marks every record "queued" with one time. On a failure the records already
// written are put back and the error is returned.
std::variant<std::vector<ItemRecordSnapshot>, ScoreloomError> markItemsQueued(const QStringList &paths,
                                                                              const QString &time);

// Puts records back as they were before `markItemsQueued`.
void restoreItemRecords(const std::vector<ItemRecordSnapshot> &snapshots);
