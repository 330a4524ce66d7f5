#pragma once

#include "services/DesktopModel.h"
#include "services/SourceProfile.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <functional>
#include <optional>

class ConverterTile;
class QPushButton;
class QScrollArea;

// The window-modal sheet in which the user chooses the converter for the next
// conversion: one tile per offered profile in a three-column grid, "Cancel"
// and a confirm button. Choosing a tile only marks it; the confirm button or
// Return hands the chosen profile to the completion, "Cancel" or Escape hands
// it nothing. The completion runs exactly once, when the sheet ends, and the
// picker then deletes itself.
class ConverterPicker : public QDialog {
    Q_OBJECT

public:
    using Completion = std::function<void(const std::optional<SourceProfile> &)>;

    // `profiles` must hold at least one profile; a `selected` profile that is not
    // among them gives way to the first. `models` holds the catalog records by
    // model id. With a `sourceName` the sheet confirms with "Analyze &
    // Transcribe", else with "Use Model". The size follows `parent`'s.
    ConverterPicker(QWidget *parent, const QList<SourceProfile> &profiles, const QHash<QString, DesktopModel> &models,
                    const SourceProfile &selected, const std::optional<QString> &sourceName, Completion completion);

    // Opens the sheet over its parent window without blocking.
    void present();

    const SourceProfile &selected() const { return selected_; }
    const QList<ConverterTile *> &tiles() const { return tiles_; }
    QPushButton *confirmButton() const { return confirm_; }
    QPushButton *cancelButton() const { return cancel_; }
    QWidget *grid() const { return grid_; }
    QScrollArea *scrollArea() const { return scrollArea_; }
    QString subtitle() const { return subtitle_; }

    void chooseTile(ConverterTile *tile);
    // End the sheet with the choice or without one; nothing while it is not shown.
    void applySelection();
    void cancelPicker();

private:
    QWidget *makeGrid(const QList<SourceProfile> &profiles, const QHash<QString, DesktopModel> &models);
    QWidget *makeButtonRow();

    QPushButton *confirm_ = nullptr;
    QPushButton *cancel_ = nullptr;
    SourceProfile selected_;
    QList<ConverterTile *> tiles_;
    Completion completion_;
    QWidget *grid_ = nullptr;
    QScrollArea *scrollArea_ = nullptr;
    QString subtitle_;
};
