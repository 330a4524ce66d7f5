#pragma once

#include "app/ButtonKit.h"

#include <QAbstractButton>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>

class QGraphicsDropShadowEffect;
class QMouseEvent;
class QVariantAnimation;

// The button of the transport toolbar, the beat-bar toolbar and the pane
// headers: a rounded gradient surface with a symbol above a short caption (or
// the symbol alone), with idle, hover, active (violet) and red recording looks,
// the repeating "ready" glow of the exported-MIDI tile, a ".mid" badge and an
// optional drag-out gesture.
//
// Callers change its look only through the operations below: they set the
// button's checked state and `activeAppearance` together and then call
// updateSurface().
class ToolButton : public QAbstractButton {
    Q_OBJECT

public:
    // What the surface is painted from, as a layer would hold it.
    struct Surface {
        std::array<QColor, 3> gradient; // top, middle (at 0.55), bottom
        QColor borderColor;
        double borderWidth = 0;
        QColor shadowColor;
        double shadowOpacity = 0;
        double shadowRadius = 0;
        QColor glyphTint;
        QColor captionColor;
        bool operator==(const Surface &) const = default;
    };

    // The animated part of the ready glow at one moment.
    struct ReadyPulseFrame {
        double shadowOpacity = 0;
        double shadowRadius = 0;
        double borderWidth = 0;
        bool operator==(const ReadyPulseFrame &) const = default;
    };

    // Momentary push-in for one-shot commands, toggle for on/off buttons.
    enum class ButtonType { momentaryPushIn, toggle };

    using Action = std::function<void(ToolButton *sender)>;

    static constexpr double readyPulseDuration = 1.55;      // seconds, repeated without end
    static constexpr double recordArmedBlinkDuration = 1.45; // seconds, repeated without end
    static constexpr double dragThreshold = 4;              // points the mouse moves before a drag-out
    static constexpr double disabledOpacity = 0.35;         // of the whole button while it is disabled
    // A drag of the button's file is offered as a copy, inside and outside the application.
    static constexpr Qt::DropAction draggingSourceOperation = Qt::CopyAction;

    // The button with its symbol, caption and idle look. `title` is its caption,
    // tool tip and accessible name; `action` runs on every click.
    ToolButton(const QString &symbolName, const QString &title, Action action, QWidget *parent = nullptr);
    // A bare button: glyph, empty caption and flags, but no looks set up.
    explicit ToolButton(QWidget *parent = nullptr);
    ~ToolButton() override;

    ButtonGlyphView *const glyph;
    ButtonCaptionField *const caption;
    bool activeAppearance = false;
    // Runs when a press turns into a drag of 4 points or more; empty: no drag-out.
    std::function<void(QMouseEvent *event)> onDrag;

    void setButtonType(ButtonType type) { setCheckable(type == ButtonType::toggle); }

    bool recordArmed() const { return recordArmed_; }
    bool recordingActive() const { return recordingActive_; }
    bool pointerInside() const { return pointerInside_; }
    bool isIconOnly() const { return iconOnly_; }
    ButtonCaptionField *fileBadge() const { return fileBadge_; }

    // Paints surface, border, shadow, glyph tint and caption colour from the
    // flags: red while armed or recording, else violet while active, else idle
    // (brighter under the pointer). A disabled button is drawn dimmed and takes
    // no hover, click or drag.
    void updateSurface();
    // The glyph alone, centred; the caption is hidden and the shadow off until
    // the next updateSurface().
    void useIconOnlyStyle();
    // Replaces the glyph with the symbol `name`, described by the tool tip, in
    // the label colour. Callers call updateSurface() afterwards.
    void setSymbol(const QString &name);
    // Stores both flags, repaints, and blinks while armed.
    void setRecordState(bool armed, bool recording);
    void startReadyPulse();
    // Ends the glow, puts the plain shadow back and repaints.
    void stopReadyPulse();
    // Adds the ".mid" badge over the glyph, once.
    void showMIDIFileBadge();

    bool isReadyPulseRunning() const;
    bool isRecordArmedBlinkRunning() const;

    // The stored looks, and the looks as drawn now with the running glow and blink.
    const Surface &surface() const { return surface_; }
    Surface presentedSurface() const;
    double presentedOpacity() const;

    // The glow and the blink at a time since they started, in seconds.
    static ReadyPulseFrame readyPulseFrame(double elapsed);
    static double recordArmedOpacity(double elapsed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setShadow(const QColor &color, double opacity, double radius);
    void layOutContent();
    void presentationChanged();

    Surface surface_;
    bool recordArmed_ = false;
    bool recordingActive_ = false;
    bool pointerInside_ = false;
    bool iconOnly_ = false;
    bool looksSetUp_ = false;
    ButtonCaptionField *fileBadge_ = nullptr;
    Action action_;

    std::optional<QPointF> dragStart_; // window coordinates of a press that may become a drag-out
    QVariantAnimation *readyPulse_;
    QVariantAnimation *recordArmedBlink_;
    QGraphicsDropShadowEffect *shadow_;
};
