#pragma once

#include "services/ConverterTileTexts.h"
#include "services/DesktopModel.h"
#include "services/SourceProfile.h"

#include <QAbstractButton>
#include <QImage>
#include <optional>

// One converter of the picker: a tinted icon on a rounded backdrop, the name and
// the detail line, and a check mark while it is the chosen one. The tile draws
// all of it itself, so every click inside it lands on the tile, and it speaks
// for its parts to assistive technology.
class ConverterTile : public QAbstractButton {
    Q_OBJECT

public:
    ConverterTile(const SourceProfile &profile, const std::optional<DesktopModel> &model, QWidget *parent = nullptr);

    const SourceProfile &profile() const { return profile_; }
    const ConverterTileTexts &texts() const { return texts_; }
    QColor tint() const { return texts_.tint; }
    bool isChosen() const { return isChosen_; }
    void setChosen(bool chosen);

    // The icon of a symbol name in `tint`, at its design size: a drawn symbol,
    // else "music.note"; a null image when neither exists.
    static QImage icon(const QString &name, const QColor &tint, double pixelRatio = 1);

    // The tile's colours for its look.
    QColor backgroundColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateStyle();

    SourceProfile profile_;
    ConverterTileTexts texts_;
    bool isChosen_ = false;
};
