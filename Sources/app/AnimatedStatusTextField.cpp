/*
 * Reveals a changed text by animating a widget mask from no width to the full width. Both setters
 * lead to one path that compares the text before and after, and only a difference starts the
 * animation. Each animation step resizes the mask, and the end of the run removes it.
 */
#include "app/AnimatedStatusTextField.h"

#include <QApplication>
#include <QEasingCurve>
#include <QRegion>
#include <QVariantAnimation>

AnimatedStatusTextField::AnimatedStatusTextField(const QString &text, QWidget *parent)
    : QLabel(text, parent), revealMask(new QVariantAnimation(this))
{
    revealMask->setDuration(revealDurationMilliseconds);
    revealMask->setEasingCurve(QEasingCurve::OutCubic);
    connect(revealMask, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &width) { applyRevealWidth(width.toDouble()); });
    // Without this the final mask would stay and clip the field if it later grew wider.
    connect(revealMask, &QVariantAnimation::finished, this, [this] { clearMask(); });
}

void AnimatedStatusTextField::setText(const QString &value)
{
    setStringValue(value);
}

void AnimatedStatusTextField::setStringValue(const QString &value)
{
    const QString previous = text();
    // The base class is named because this class's own setText leads back here and would recurse
    // without end.
    QLabel::setText(value);
    if (text() != previous)
        revealMessage();
}

double AnimatedStatusTextField::revealedWidth() const
{
    return isRevealing() ? revealMask->currentValue().toDouble() : width();
}

bool AnimatedStatusTextField::isRevealing() const
{
    return revealMask->state() == QAbstractAnimation::Running;
}

void AnimatedStatusTextField::revealMessage()
{
    if (!isVisible())
        return;
    // A pending layout may still change the width the text is uncovered across.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (width() <= 1)
        return;
    // A message arriving during a reveal starts again from zero, across the current width.
    revealMask->stop();
    revealMask->setStartValue(0.0);
    revealMask->setEndValue(double(width()));
    // Covers the new text at once, before the first animation step.
    applyRevealWidth(0);
    revealMask->start();
}

void AnimatedStatusTextField::applyRevealWidth(double revealed)
{
    // An empty region would mean no mask at all; a region beside the field covers
    // the whole text instead.
    const int uncovered = qRound(revealed);
    setMask(uncovered > 0 ? QRegion(0, 0, uncovered, height()) : QRegion(-1, 0, 1, 1));
}
