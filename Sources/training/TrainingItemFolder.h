#pragma once

#include "training/ScoreloomTrainingSetRow.h"

#include <QString>

// Whether the folder of `row` may go to the Trash as one training item: it
// lies strictly inside `libraryRoot` (links resolved), it still holds the
// row's "metadata.json" as a training item record, and no folder below it
// holds another "metadata.json". A record lying at the root, or at an
// instrument or model level above other items, never takes the library or a
// group of items with it.
bool isRemovableTrainingItemFolder(const ScoreloomTrainingSetRow &row, const QString &libraryRoot);
