#pragma once

#include "services/DesktopModel.h"
#include "services/DesktopModelCatalog.h"
#include "services/SourceProfile.h"

#include <QHash>
#include <QList>
#include <QString>

// The converters offered in the picker and the catalog texts of their tiles,
// keyed by model id (empty for the built-in list).
struct ConverterOffer {
    QList<SourceProfile> profiles;
    QHash<QString, DesktopModel> models;

    bool operator==(const ConverterOffer &) const = default;
};

// Offered when the catalog cannot be had: piano, pianoAI, drums, guitarPicked,
// guitarStrummed, vocalSolo, vocalHarmony.
ConverterOffer builtInConverterOffer();

// `piano` followed by every acceptable catalog model in catalog order: a
// profile of its id that runs on the cloud service, a name of 1 to 80
// user-perceived characters, a version of at most 32, and an id not taken by an
// earlier accepted model.
ConverterOffer converterOfferFromCatalog(const DesktopModelCatalog &catalog);

// User-perceived characters (grapheme clusters), not code units.
int graphemeCount(const QString &text);

// The profiles that run on the local engine: automatic, piano, pianoAI132,
// guitar, bass, voice and vocalHarmonyRefined.
bool isOfflineConverter(const SourceProfile &profile);

// The tile the picker preselects for the current choice: the legacy piano and
// harmony profiles stand for their cloud successors.
SourceProfile preselectedConverter(const SourceProfile &current);

// The two piano models switch automatic beat detection on when chosen.
bool switchesOnBeatDetection(const SourceProfile &profile);

// The status line after the converter was replaced from the menu.
QString converterChangedStatus(const SourceProfile &profile);
