#pragma once

#include "app/ButtonKit.h"

#include <QAbstractButton>
#include <QColor>
#include <functional>

// An on/off view-option toggle of the pane headers and pane options: a symbol
// above a tiny caption, its drawer label, tinted violet while on. Every toggle
// starts in the on look; its builder then sets the look its setting requires.
class SidebarToggleButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        QColor background;
        QColor borderColor;
        double borderWidth = 0;
        QColor glyphTint;
        QColor captionColor;
        bool operator==(const Look &) const = default;
    };

    using Action = std::function<void(SidebarToggleButton *sender)>;

    // `label` is the caption and the name of the toggle in the pane options;
    // `action` runs after each click has flipped the state.
    SidebarToggleButton(const QString &symbolName, const QString &label, const QString &toolTip, Action action,
                        QWidget *parent = nullptr);

    ButtonGlyphView *const glyph;
    ButtonCaptionField *const caption;

    const QString &drawerLabel() const { return drawerLabel_; }
    // Shows `label` under the glyph; an empty label leaves the glyph alone,
    // centred in the button.
    void setDrawerLabel(const QString &label);
    bool isGlyphOnly() const { return drawerLabel_.isEmpty(); }

    // The on look with the state on, or the off look with the state off.
    void setActiveAppearance(bool active);
    const Look &look() const { return look_; }

    // Replaces the glyph with the symbol `name` at the larger size that the
    // follow toggle uses.
    void setSymbol(const QString &name, const QString &description);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutContent();

    QString drawerLabel_;
    Look look_;
    Action action_;
};
