/*
 * Re-derives the vertical alignment from contents and font heights at construction, on resize and
 * on font change, and selects the text on a press.
 */
#include "app/ReplaceOnClickTextField.h"

#include <QEvent>
#include <QMouseEvent>

ReplaceOnClickTextField::ReplaceOnClickTextField(const QString &text, QWidget *parent) : QLineEdit(text, parent)
{
    updateVerticalAlignment();
}

Qt::Alignment ReplaceOnClickTextField::verticalAlignment(double availableHeight, double textHeight)
{
    // Equal heights still centre; a text height of 20 in 16 available gives top.
    return textHeight > availableHeight ? Qt::AlignTop : Qt::AlignVCenter;
}

void ReplaceOnClickTextField::mousePressEvent(QMouseEvent *event)
{
    // The base class goes first because its press handling moves the cursor and would drop the
    // selection made below.
    QLineEdit::mousePressEvent(event);
    if (hasFocus() && !isReadOnly())
        selectAll();
}

void ReplaceOnClickTextField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    updateVerticalAlignment();
}

void ReplaceOnClickTextField::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateVerticalAlignment();
}

void ReplaceOnClickTextField::updateVerticalAlignment()
{
    const Qt::Alignment vertical = verticalAlignment(contentsRect().height(), fontMetrics().height());
    const Qt::Alignment wanted = (alignment() & Qt::AlignHorizontal_Mask) | vertical;
    if (wanted != alignment())
        setAlignment(wanted);
}
