#pragma once

#include "services/DesktopModel.h"
#include "services/SourceProfile.h"

#include <QColor>
#include <QString>
#include <optional>

// What a converter tile shows: its name and detail line, the symbol of its icon
// and its tint.
struct ConverterTileTexts {
    QString name;
    QString detail;
    QString symbol;
    QColor tint;

    bool operator==(const ConverterTileTexts &) const = default;
};

// The built-in texts of a profile.
ConverterTileTexts pickerDetails(const SourceProfile &profile);

// With a catalog record, its name and a detail made of "Model " + version,
// "Beta" and "Cloud", the empty parts dropped; symbol and tint stay built in.
ConverterTileTexts converterTileTexts(const SourceProfile &profile, const std::optional<DesktopModel> &model);
