#pragma once

#include <QLineEdit>

// The text field of the bar, beat, time, tempo and meter counters. A click selects
// the whole text, so typing replaces it. The text sits vertically centred, and
// when it is taller than the field it starts at the field's top.
class ReplaceOnClickTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit ReplaceOnClickTextField(const QString &text = {}, QWidget *parent = nullptr);

    // Centred when the text fits the available height, top-aligned otherwise.
    static Qt::Alignment verticalAlignment(double availableHeight, double textHeight);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateVerticalAlignment();
};
