#pragma once

#include <QLabel>

class QVariantAnimation;

// The one-line status field. Assigning a text that differs from the one shown
// uncovers the new text from left to right, so that a new message is noticed even
// when it looks like the previous one. The same text again changes nothing.
class AnimatedStatusTextField : public QLabel {
    Q_OBJECT

public:
    static constexpr int revealDurationMilliseconds = 420;

    explicit AnimatedStatusTextField(const QString &text = {}, QWidget *parent = nullptr);

    QString stringValue() const { return text(); }
    void setStringValue(const QString &value);

    // Width of the uncovered part: the whole width at rest, growing from 0 while
    // a new text is revealed.
    double revealedWidth() const;
    bool isRevealing() const;

public slots:
    // Every assignment takes the reveal path, however it reaches the field.
    void setText(const QString &value);

private:
    void revealMessage();
    void applyRevealWidth(double width);

    QVariantAnimation *revealMask;
};
