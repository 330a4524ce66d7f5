#pragma once

#include "app/Symbols.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

// Pieces shared by the window's own button classes (ToolButton,
// SidebarToggleButton): the accent colour, and the glyph and caption views
// inside a button. Both views let every click through to the button beneath.
namespace ButtonKit {

// The one violet of the buttons.
const QColor &violet();
// The text and glyph colour a button starts with before its look is applied.
QColor labelColor();

// A font of `pixelSize` pixels (sizes are points, one point one pixel).
QFont systemFont(double pixelSize, QFont::Weight weight);

} // namespace ButtonKit

// The symbol image of a button. Mouse events pass through to the button.
class ButtonGlyphView : public QWidget {
    Q_OBJECT

public:
    explicit ButtonGlyphView(QWidget *parent = nullptr);

    // Shows the symbol `name`, described as `description` to assistive tools.
    // An unknown name leaves the view empty.
    void setSymbol(const QString &name, const QString &description, double pointSize, Symbols::Weight weight);
    const QString &symbolName() const { return symbolName_; }
    bool hasImage() const { return Symbols::isKnown(symbolName_); }

    const QColor &tint() const { return tint_; }
    void setTint(const QColor &tint);
    // The opacity of the whole button, which blinks while recording is armed.
    void setContentOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString symbolName_;
    double pointSize_ = 17;
    Symbols::Weight weight_ = Symbols::Weight::semibold;
    QColor tint_ = ButtonKit::labelColor();
    double contentOpacity_ = 1;
};

// A one-line label of a button, centred and cut off with an ellipsis at its
// end when it is too long. Mouse events pass through to the button.
class ButtonCaptionField : public QWidget {
    Q_OBJECT

public:
    explicit ButtonCaptionField(QWidget *parent = nullptr);

    const QString &text() const { return text_; }
    void setText(const QString &text);
    const QColor &textColor() const { return textColor_; }
    void setTextColor(const QColor &color);
    void setContentOpacity(double opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    QColor textColor_ = ButtonKit::labelColor();
    double contentOpacity_ = 1;
};

// Gives the button that sent a command the on or off look. Commands that both
// kinds of button send (and menu items too) call it with their sender; any other
// sender is left alone.
void setToggleAppearance(QObject *sender, bool active);
