/*
 * Keeps a button's stored look in one Surface, recomputes it from the armed, recording, active and
 * hover flags, and lays two endless animations over it when it is shown. Changes flow from a flag
 * through updateSurface() to presentationChanged(), which hands the shadow to the graphics effect
 * and the opacity to the child widgets, then asks for a repaint. The animations serve as clocks:
 * their ticks call presentationChanged(), and the glow and blink are worked out from the elapsed
 * time. Mouse presses take a separate path when a drag handler is set, where the release decides
 * whether a click happens.
 */
#include "app/ToolButton.h"

#include "app/AnimationTiming.h"
#include "app/DarkLook.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QLineF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {

constexpr double cornerRadius = 7;
constexpr double glyphSide = 19;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor rgba(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

// The position within a repeating cycle, from 0 up to but not including 1. With a duration of
// 1.55, an elapsed time of 2.0 leaves 0.45 and gives about 0.29. Negative times count as 0, and a
// zero duration, which makes fmod return NaN, also gives 0.
double phaseOf(double elapsed, double duration)
{
    const double phase = std::fmod(std::max(elapsed, 0.0), duration) / duration;
    return std::isfinite(phase) ? phase : 0;
}

double between(double from, double to, double fraction)
{
    return from + (to - from) * fraction;
}

// A key frame animation with the key times 0, 0.5 and 1: from `low` up to
// `high` and back.
double lowHighLow(double low, double high, double fraction)
{
    // From 3 to 10, the fractions 0.25 and 0.75 both give 6.5, and 0.5 gives the full 10.
    return fraction <= 0.5 ? between(low, high, fraction / 0.5) : between(high, low, (fraction - 0.5) / 0.5);
}

// The animated value from 0 to 1 is not read; it exists so that valueChanged fires on each tick.
// The loop count of -1 repeats until stop() is called.
QVariantAnimation *makeEndlessAnimation(QObject *parent, double seconds)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(int(std::lround(seconds * 1000)));
    animation->setLoopCount(-1);
    return animation;
}

// Time within the current loop, so it starts again from 0 on each repeat.
double elapsedSeconds(const QVariantAnimation *animation)
{
    return animation->currentLoopTime() / 1000.0;
}

} // namespace

// Leaves looksSetUp_ false, which makes paintEvent() and layOutContent() return early. The widget
// owns the shadow effect once it is set, and the effect starts disabled until
// presentationChanged() finds a visible shadow colour.
ToolButton::ToolButton(QWidget *parent)
    : QAbstractButton(parent),
      glyph(new ButtonGlyphView(this)),
      caption(new ButtonCaptionField(this)),
      readyPulse_(makeEndlessAnimation(this, readyPulseDuration)),
      recordArmedBlink_(makeEndlessAnimation(this, recordArmedBlinkDuration)),
      shadow_(new QGraphicsDropShadowEffect(this))
{
    shadow_->setOffset(0, 1);
    shadow_->setEnabled(false);
    setGraphicsEffect(shadow_);
    for (QVariantAnimation *animation : {readyPulse_, recordArmedBlink_})
        connect(animation, &QVariantAnimation::valueChanged, this, [this] { presentationChanged(); });
}

ToolButton::ToolButton(const QString &symbolName, const QString &title, Action action, QWidget *parent)
    : ToolButton(parent)
{
    action_ = std::move(action);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_(this);
    });
    // The button's own text stays empty because the caption child shows the title. The tool tip
    // keeps a copy that setSymbol() reads later as the description of a new glyph.
    setText(QString());
    setToolTip(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);

    setShadow(Qt::black, 0.28, 2.5);

    glyph->setSymbol(symbolName, title, 17, Symbols::Weight::semibold);
    glyph->setTint(ButtonKit::labelColor());

    caption->setText(title);
    caption->setFont(ButtonKit::systemFont(9, QFont::Medium));
    caption->setTextColor(ButtonKit::labelColor());

    // Must be set before layOutContent(), which does nothing while it is false.
    looksSetUp_ = true;
    activeAppearance = false;
    updateSurface();
    layOutContent();
}

ToolButton::~ToolButton() = default;

// Only records the values. The effect on screen changes when presentationChanged() runs next.
void ToolButton::setShadow(const QColor &color, double opacity, double radius)
{
    surface_.shadowColor = color;
    surface_.shadowOpacity = opacity;
    surface_.shadowRadius = radius;
}

void ToolButton::updateSurface()
{
    // Red takes precedence over the active and hover looks. When both flags are set, recording
    // wins over armed for border width and shadow: 1.5 and 7 in place of 1 and 4.
    if (recordArmed_ || recordingActive_) {
        const QColor red = DarkLook::recording();
        surface_.gradient = {withAlpha(red, 0.4), withAlpha(red, 0.72), rgba(1, 0.27, 0.25, 0.92)};
        surface_.borderColor = withAlpha(red, 0.95);
        surface_.borderWidth = recordingActive_ ? 1.5 : 1;
        setShadow(red, recordingActive_ ? 0.65 : 0.42, recordingActive_ ? 7 : 4);
        surface_.glyphTint = Qt::white;
        surface_.captionColor = Qt::white;
    } else {
        setShadow(Qt::black, 0.28, 2.5);
        const QColor &violet = ButtonKit::violet();
        if (activeAppearance) {
            surface_.gradient = {withAlpha(violet, 0.42), withAlpha(violet, 0.66), rgba(0.69, 0.39, 1, 0.82)};
            surface_.borderColor = rgba(0.77, 0.57, 1, 0.95);
            surface_.borderWidth = 1;
            surface_.glyphTint = Qt::white;
            surface_.captionColor = Qt::white;
        } else {
            // Hover lifts the grey levels by 0.08, for example the top from 0.16 to 0.24, and
            // leaves their alpha as it is.
            const double h = pointerInside_ ? 0.08 : 0;
            surface_.gradient = {DarkLook::white(0.16 + h, 0.76), DarkLook::white(0.22 + h, 0.72),
                                 DarkLook::white(0.31 + h, 0.66)};
            surface_.borderColor = pointerInside_ ? withAlpha(violet, 0.72) : DarkLook::white(0.66, 0.34);
            surface_.borderWidth = pointerInside_ ? 1 : 0.6;
            surface_.glyphTint = DarkLook::white(0.94, 0.96);
            surface_.captionColor = DarkLook::white(0.9, 0.86);
        }
    }
    glyph->setTint(surface_.glyphTint);
    caption->setTextColor(surface_.captionColor);
    presentationChanged();
}

void ToolButton::useIconOnlyStyle()
{
    iconOnly_ = true;
    caption->hide();
    surface_.shadowOpacity = 0;
    layOutContent();
    presentationChanged();
}

void ToolButton::setSymbol(const QString &name)
{
    glyph->setSymbol(name, toolTip(), 17, Symbols::Weight::semibold);
    glyph->setTint(ButtonKit::labelColor());
    caption->setTextColor(ButtonKit::labelColor());
}

void ToolButton::setRecordState(bool armed, bool recording)
{
    recordArmed_ = armed;
    recordingActive_ = recording;
    // Stopping first makes a repeated call restart the blink from its beginning, since start() on
    // a running animation has no effect.
    recordArmedBlink_->stop();
    updateSurface();
    if (armed)
        recordArmedBlink_->start();
    // Needed after start(): the call inside updateSurface() ran with the blink stopped and so used
    // full opacity, while the first blink frame is at 0.46.
    presentationChanged();
}

void ToolButton::startReadyPulse()
{
    readyPulse_->stop();
    // The colours set here last for the whole glow. The opacity 0.48 and radius 5 are stored, but
    // presentedSurface() replaces them with the animated values while the pulse runs.
    setShadow(ButtonKit::violet(), 0.48, 5);
    surface_.borderColor = withAlpha(ButtonKit::violet(), 0.88);
    readyPulse_->start();
    presentationChanged();
}

void ToolButton::stopReadyPulse()
{
    // Stopped before updateSurface(), so that the refresh no longer picks up a glow frame. The
    // border colour is worked out again from the flags.
    readyPulse_->stop();
    setShadow(Qt::black, 0.28, 2.5);
    updateSurface();
}

bool ToolButton::isReadyPulseRunning() const
{
    return readyPulse_->state() == QAbstractAnimation::Running;
}

bool ToolButton::isRecordArmedBlinkRunning() const
{
    return recordArmedBlink_->state() == QAbstractAnimation::Running;
}

void ToolButton::showMIDIFileBadge()
{
    if (fileBadge_)
        return;
    fileBadge_ = new ButtonCaptionField(this);
    fileBadge_->setText(QStringLiteral(".mid"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Pixel sizes are whole numbers, so 6.5 becomes 7.
    font.setPixelSize(qRound(6.5));
    font.setBold(true);
    fileBadge_->setFont(font);
    fileBadge_->setTextColor(ButtonKit::violet());
    // A child added to a parent that is already visible stays hidden until shown. Raising it puts
    // it above the glyph.
    fileBadge_->show();
    fileBadge_->raise();
    layOutContent();
    presentationChanged();
}

ToolButton::Surface ToolButton::presentedSurface() const
{
    // Works on a copy, so the glow does not alter the stored surface and nothing has to be undone
    // when it ends.
    Surface shown = surface_;
    if (isReadyPulseRunning()) {
        const ReadyPulseFrame frame = readyPulseFrame(elapsedSeconds(readyPulse_));
        shown.shadowOpacity = frame.shadowOpacity;
        shown.shadowRadius = frame.shadowRadius;
        shown.borderWidth = frame.borderWidth;
    }
    return shown;
}

double ToolButton::presentedOpacity() const
{
    const double opacity = isRecordArmedBlinkRunning() ? recordArmedOpacity(elapsedSeconds(recordArmedBlink_)) : 1;
    // The two dimmings multiply: a disabled button at the blink's low point is drawn at 0.46 ×
    // 0.35 = 0.161.
    return isEnabled() ? opacity : opacity * disabledOpacity;
}

ToolButton::ReadyPulseFrame ToolButton::readyPulseFrame(double elapsed)
{
    // The easing runs over the whole cycle and its result is then folded into a rise and a fall.
    // An eased fraction of 0.5 is the peak: opacity 0.92, radius 10, border 1.7.
    const double fraction = AnimationTiming::easeInEaseOut().valueForProgress(phaseOf(elapsed, readyPulseDuration));
    return {lowHighLow(0.3, 0.92, fraction), lowHighLow(3, 10, fraction), lowHighLow(0.7, 1.7, fraction)};
}

// A quick flash and a slow fade: with a cycle of 1.45 seconds the opacity climbs from 0.46 to 1 in
// the first 0.116 seconds and sinks back during the remaining 1.334.
double ToolButton::recordArmedOpacity(double elapsed)
{
    constexpr double peakTime = 0.08;
    const double phase = phaseOf(elapsed, recordArmedBlinkDuration);
    if (phase < peakTime)
        return between(0.46, 1, AnimationTiming::easeOut().valueForProgress(phase / peakTime));
    return between(1, 0.46, AnimationTiming::easeIn().valueForProgress((phase - peakTime) / (1 - peakTime)));
}

// Brings the effect and the children in line with the look as it is at this moment. Any change to
// surface_, the flags or the animations has to end here to become visible. The glyph, caption and
// badge are widgets of their own, so the painter opacity in paintEvent() does not reach them and
// they are given it here.
void ToolButton::presentationChanged()
{
    const Surface shown = presentedSurface();
    const double opacity = presentedOpacity();
    QColor shadowColour = shown.shadowColor;
    // Colour alpha, shadow opacity and button opacity become one alpha: the plain black shadow at
    // 0.28 drops to 0.098 on a disabled button.
    shadowColour.setAlphaF(float(std::clamp(shown.shadowColor.alphaF() * shown.shadowOpacity * opacity, 0.0, 1.0)));
    shadow_->setColor(shadowColour);
    shadow_->setBlurRadius(2 * shown.shadowRadius);
    shadow_->setEnabled(shadowColour.alphaF() > 0);
    glyph->setContentOpacity(opacity);
    caption->setContentOpacity(opacity);
    if (fileBadge_)
        fileBadge_->setContentOpacity(opacity);
    update();
}

void ToolButton::layOutContent()
{
    if (!looksSetUp_)
        return;
    const double w = width(), h = height();
    QRectF glyphBox(w / 2 - glyphSide / 2, iconOnly_ ? h / 2 - glyphSide / 2 : 7, glyphSide, glyphSide);
    glyph->setGeometry(glyphBox.toRect());

    const double captionHeight = caption->sizeHint().height();
    // The caption sits 5 above the bottom edge but at least 3 below the glyph. With a caption 12
    // high, a button of height 60 puts its top at 43; at height 40 it is held at 29 and the
    // caption shrinks to 6.
    const double captionTop = std::max(h - 5 - captionHeight, glyphBox.bottom() + 3);
    caption->setGeometry(QRectF(3, captionTop, std::max(w - 6, 0.0), std::max(h - 5 - captionTop, 0.0)).toRect());

    if (fileBadge_) {
        const double badgeHeight = fileBadge_->sizeHint().height();
        // Centred on the glyph from left to right, with its middle 2 below the glyph's.
        fileBadge_->setGeometry(QRectF(glyphBox.center().x() - 9, glyphBox.center().y() + 2 - badgeHeight / 2, 18,
                                       badgeHeight).toRect());
    }
}

void ToolButton::paintEvent(QPaintEvent *)
{
    if (!looksSetUp_)
        return;
    const Surface shown = presentedSurface();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(presentedOpacity());

    const QRectF bounds(rect());
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, shown.gradient[0]);
    gradient.setColorAt(0.55, shown.gradient[1]);
    gradient.setColorAt(1, shown.gradient[2]);
    QPainterPath surfacePath;
    surfacePath.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(surfacePath, gradient);

    if (shown.borderWidth > 0) {
        // A stroke is centred on its path, so moving the path in by half the width keeps the
        // border inside the widget. A border of 1.5 is inset by 0.75 and its radius becomes 6.25,
        // which follows the outer corner.
        const double inset = shown.borderWidth / 2;
        QPainterPath border;
        border.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
        painter.setPen(QPen(shown.borderColor, shown.borderWidth));
        painter.drawPath(border);
    }
}

void ToolButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    layOutContent();
}

void ToolButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Disabling under the pointer drops the hover at once. Enabling again does not bring it back;
    // that takes a new enterEvent(). The early return is enough because updateSurface() already
    // refreshes the presentation.
    if (!isEnabled() && pointerInside_) {
        pointerInside_ = false;
        updateSurface();
        return;
    }
    presentationChanged();
}

void ToolButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Hover is tracked only in the active window, and not on a disabled button.
    if (!isActiveWindow() || !isEnabled())
        return;
    pointerInside_ = true;
    updateSurface();
}

void ToolButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    if (!pointerInside_)
        return;
    pointerInside_ = false;
    updateSurface();
}

void ToolButton::mousePressEvent(QMouseEvent *event)
{
    // With a drag handler, the base class does not see the left press, so the button does not go
    // down and mouseReleaseEvent() has to make the click itself.
    if (!onDrag || !parentWidget() || event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    dragStart_ = event->scenePosition();
    event->accept();
}

void ToolButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragStart_) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Straight-line distance: a move of (3, 0) is still a click, while (3, 3) is about 4.24 and
    // starts the drag.
    if (QLineF(*dragStart_, event->scenePosition()).length() < dragThreshold)
        return;
    // Cleared before the handler runs, so later moves of the same press cannot start a second drag
    // and the release does not count as a click.
    dragStart_.reset();
    if (onDrag)
        onDrag(event);
}

void ToolButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragStart_) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    dragStart_.reset();
    event->accept();
    // Reached when the press did not become a drag. Letting go outside the button cancels it;
    // inside, click() toggles a checkable button and emits clicked, as a normal press would.
    if (rect().contains(event->position().toPoint()))
        click();
}
