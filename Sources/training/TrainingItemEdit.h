#pragma once

#include <QJsonObject>
#include <QString>
#include <variant>

// The first letter of every blank-separated word in upper case, the other
// letters in lower case ("held out" gives "Held Out").
QString capitalizedWords(const QString &text);

// An item's "status" as the manager treats it: the string stored, "ready"
// when there is none.
QString trainingItemStatus(const QJsonObject &metadata);

// The index into trainingSplits() whose title is the item's capitalised
// "split" ("train" when there is none); -1 when no title matches.
int trainingSplitIndexOf(const QJsonObject &metadata);

// The readiness choices of the edit dialog, "Draft" (0) and "Ready" (1), and
// the one an item starts at: "Draft" for a draft, "Ready" for every other status.
inline constexpr int draftReadiness = 0;
inline constexpr int readyReadiness = 1;
int trainingReadinessIndexOf(const QJsonObject &metadata);

// The edit dialog's controls as they stood when "Save Changes" was pressed.
struct TrainingItemEditAnswers {
    QString setName;         // as typed
    QString title;           // as typed
    int splitIndex = -1;     // into trainingSplits(); -1: none selected
    int readinessIndex = readyReadiness;
    QString notes;           // as typed
    bool rightsCleared = false;
};

// The record `metadata` becomes with `answers`, every other key kept, or the
// status text of the refusal. The status changes only when the readiness
// choice was moved from where the item started: an accepted, rejected or
// failed item keeps its verdict when only its names or notes were edited.
// A record that would be "ready" needs its rights cleared.
std::variant<QJsonObject, QString> editedTrainingItemRecord(const QJsonObject &metadata,
                                                            const TrainingItemEditAnswers &answers,
                                                            const QString &time);
