/*
 * Builds a scrolling panel of shortcut rows from a static table and keeps its frame in the
 * settings. The constructor turns each section into a heading and rows, puts them in a scroll area
 * and finally restores the saved frame. present() shows the panel again after it was closed and
 * centres it when it was hidden. Moving or resizing the visible panel saves the frame at once, so
 * closing needs no save of its own. The rows are only text: nothing here binds a key, and a
 * changed shortcut must be edited in the table by hand.
 */
#include "app/ShortcutReferenceWindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

using Rows = QList<std::pair<QString, QString>>;

// The label has no parent yet; the layout it is added to gives it one. `color` is put into a style
// sheet, so it may be a palette(...) role as well as an rgb(...) value, and an empty one keeps the
// inherited colour.
QLabel *makeLabel(const QString &text, int pointSize, bool bold, const QString &color)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    if (!color.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    return label;
}

// The action shortens at its tail when the panel narrows; the keys keep their width.
class ActionLabel : public QLabel {
public:
    using QLabel::QLabel;
    // A plain label asks for the width of its whole text, which would stop the row from narrowing.
    // Zero width lifts that limit, while the height stays so that the line is not cut.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces the label's own painting, so the text is shortened anew for the current width at
    // each paint and text() keeps the full string. The alignment is fixed here, and one set on the
    // label has no effect.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// Makes one line with the action at the left and the keys at the right. The fixed height keeps the
// lines evenly spaced although the two labels use different fonts.
QWidget *makeRow(const QString &action, const QString &keys)
{
    auto *row = new QWidget;
    row->setFixedHeight(24);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    auto *actionLabel = new ActionLabel(action);
    QFont actionFont = actionLabel->font();
    actionFont.setPointSize(12);
    actionLabel->setFont(actionFont);
    // Ignored makes the layout disregard the text's width. With the stretch of 1 below, the action
    // gets whatever the keys and the 18-pixel gap leave over.
    actionLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *keysLabel = new QLabel(keys);
    QFont keysFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    keysFont.setPointSize(12);
    keysFont.setWeight(QFont::DemiBold);
    keysLabel->setFont(keysFont);
    keysLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Measured after the font is set, since the hint depends on it. Keys that need 60 pixels still
    // get 190, so short entries share one column width; keys that need 230 get 230 and are not
    // cut.
    keysLabel->setMinimumWidth(std::max(190, keysLabel->sizeHint().width()));
    keysLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(actionLabel, 1);
    layout->addWidget(keysLabel);
    return row;
}

} // namespace

// The table is built on the first call and then shared; its order is the order on screen. Keys are
// not unique across sections: "Delete" stands in three of them, because its effect depends on what
// is selected. Where a row covers two actions, the keys follow the order of the words, as in
// "Previous / Next Beat" with "← / →".
const QList<ShortcutReferenceSection> &ShortcutReferenceWindow::sections()
{
    static const QList<ShortcutReferenceSection> table = {
        {QStringLiteral("PROJECT & EDITING"),
         Rows{{QStringLiteral("New Project"), QStringLiteral("⌘N")},
              {QStringLiteral("Start From Scratch"), QStringLiteral("⇧⌘N")},
              {QStringLiteral("Open"), QStringLiteral("⌘O")},
              {QStringLiteral("Save Project"), QStringLiteral("⌘S")},
              {QStringLiteral("Save Project As"), QStringLiteral("⇧⌘S")},
              {QStringLiteral("Import Audio or Video"), QStringLiteral("⌘I")},
              {QStringLiteral("Import MIDI"), QStringLiteral("⌥⌘I")},
              {QStringLiteral("Export MIDI"), QStringLiteral("⇧⌘E")},
              {QStringLiteral("Undo"), QStringLiteral("⌘Z")},
              {QStringLiteral("Redo"), QStringLiteral("⇧⌘Z")},
              {QStringLiteral("Close Window"), QStringLiteral("⌘W")},
              {QStringLiteral("Quit Scoreloom"), QStringLiteral("⌘Q")}}},
        {QStringLiteral("TRANSPORT & NAVIGATION"),
         Rows{{QStringLiteral("Play or Stop"), QStringLiteral("Space")},
              {QStringLiteral("Return to Start"), QStringLiteral("Home")},
              {QStringLiteral("Previous / Next Beat"), QStringLiteral("← / →")},
              {QStringLiteral("Previous / Next MIDI Note"), QStringLiteral("⇧Tab / Tab")},
              {QStringLiteral("Clear All Selections"), QStringLiteral("Esc")},
              {QStringLiteral("Zoom In / Out"), QStringLiteral("= / –")},
              {QStringLiteral("Zoom at Selection / Cursor"), QStringLiteral("⌥ or ⌘ + Scroll")}}},
        {QStringLiteral("MIDI NOTE EDITING"),
         Rows{{QStringLiteral("Move Note Earlier / Later by 1 ms"), QStringLiteral("⌘← / ⌘→")},
              {QStringLiteral("Move Note Down / Up One Semitone"), QStringLiteral("⌘↓ / ⌘↑")},
              {QStringLiteral("Move Notes to Previous / Next Beat"), QStringLiteral("⇧⌥← / ⇧⌥→")},
              {QStringLiteral("Move Note Off Earlier / Later by 10 ms"), QStringLiteral("[ / ]")},
              {QStringLiteral("Move Note On Earlier / Later by 10 ms"), QStringLiteral("⇧[ / ⇧]")},
              {QStringLiteral("Decrease / Increase Velocity by 5"), QStringLiteral("Hold V + ↓ / ↑")},
              {QStringLiteral("Remove Selected Note Overlaps"), QStringLiteral("O")},
              {QStringLiteral("Unify Selected Notes by Pitch"), QStringLiteral("U")},
              {QStringLiteral("Split at Playhead"), QStringLiteral("⇧D")},
              {QStringLiteral("Delete Selected Notes"), QStringLiteral("Delete")},
              {QStringLiteral("Copy Note or Selected Group"), QStringLiteral("⌥-drag")},
              {QStringLiteral("Add or Remove Note from Selection"), QStringLiteral("⇧-click")},
              {QStringLiteral("Start a New Marquee Selection"), QStringLiteral("⇧-drag empty area")}}},
        {QStringLiteral("CONTROLLER EVENTS"),
         Rows{{QStringLiteral("Select Previous / Next Pedal Event"), QStringLiteral("⇧Tab / Tab")},
              {QStringLiteral("Move Pedal Event Earlier / Later by 1 ms"), QStringLiteral("⌘← / ⌘→")},
              {QStringLiteral("Decrease / Increase Pedal Value by 1"), QStringLiteral("⌘↓ / ⌘↑")},
              {QStringLiteral("Delete Selected Pedal Events"), QStringLiteral("Delete")}}},
        {QStringLiteral("BEAT MAP"),
         Rows{{QStringLiteral("Insert Beat Bar"), QStringLiteral("B")},
              {QStringLiteral("Set Downbeat"), QStringLiteral("D")},
              {QStringLiteral("Equally Spread to Next Downbeat"), QStringLiteral("S")},
              {QStringLiteral("Nudge Selected Beat Bar by 5 ms"), QStringLiteral("⇧← / ⇧→")},
              {QStringLiteral("Tap Beat"), QStringLiteral("T")},
              {QStringLiteral("Link or Unlink Beat Bars"), QStringLiteral("L")},
              {QStringLiteral("Delete Selected Beat Bars"), QStringLiteral("Delete")},
              {QStringLiteral("Clear All Beat Bars"), QStringLiteral("⇧Delete")}}},
        {QStringLiteral("VIEW & PREVIEW"),
         Rows{{QStringLiteral("A/B Source / Plug-in"), QStringLiteral("A")},
              {QStringLiteral("Toggle Click"), QStringLiteral("M")},
              {QStringLiteral("Show or Hide Beat Grid"), QStringLiteral("G")},
              {QStringLiteral("Show or Hide Tempo Curve"), QStringLiteral("C")},
              {QStringLiteral("Toggle Auto Beat Detection"), QStringLiteral("⇧A")},
              {QStringLiteral("Show Keyboard Shortcuts"), QStringLiteral("⌘/")}}},
    };
    return table;
}

ShortcutReferenceWindow::ShortcutReferenceWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Scoreloom Keyboard Shortcuts"));
    // The object has to outlive a close, because present() shows the same panel again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // On macOS a tool window disappears when its application loses focus; this keeps the list
    // readable beside another program.
    setAttribute(Qt::WA_MacAlwaysShowToolWindow, true);
    setMinimumSize(520, 420);
    // The size for a first launch; a saved frame replaces it at the end of the constructor.
    resize(660, 640);

    auto *document = new QWidget;
    auto *stack = new QVBoxLayout(document);
    stack->setContentsMargins(28, 24, 28, 28);
    // With no spacing from the layout, the gaps come only from the explicit calls: 22 pixels below
    // the introduction, 7 below a heading and 20 between sections.
    stack->setSpacing(0);
    stack->addWidget(makeLabel(QStringLiteral("Keyboard Shortcuts"), 22, true, {}));
    QLabel *introduction = makeLabel(QStringLiteral("Shortcuts act on the current selection. MIDI-note and beat-map "
                                                    "changes use the same undo history as mouse edits."),
                                     12, false, QStringLiteral("palette(placeholder-text)"));
    // Without wrapping, the whole sentence would set the minimum width of the content.
    introduction->setWordWrap(true);
    stack->addWidget(introduction);
    stack->addSpacing(22);
    const QList<ShortcutReferenceSection> &all = sections();
    for (qsizetype i = 0; i < all.size(); ++i) {
        stack->addWidget(makeLabel(all[i].title, 10, true, QStringLiteral("rgb(179, 125, 242)")));
        stack->addSpacing(7);
        for (const auto &[action, keys] : all[i].rows)
            stack->addWidget(makeRow(action, keys));
        // The gap goes between sections and not after the last, so six sections get five gaps and
        // the bottom margin stays at 28.
        if (i + 1 < all.size())
            stack->addSpacing(20);
    }
    // Takes up the spare height of a tall window, so the rows stay together at the top.
    stack->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(document);
    // Makes the content follow the viewport's width. The action labels can then shorten, which
    // matters because there is no horizontal scroll bar to reach text beyond the edge.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns background filling on for the widget it receives.
    // With both fills off, the window's own background shows through.
    document->setAutoFillBackground(false);
    auto *content = new QVBoxLayout(this);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(scroll);

    // Comes last so that a stored frame overrides the default size. With nothing stored the array
    // is empty and the default stands.
    const QByteArray frame = QSettings().value(QLatin1String(frameAutosaveName)).toByteArray();
    if (!frame.isEmpty())
        restoreGeometry(frame);
}

void ShortcutReferenceWindow::present(QWidget *parent)
{
    // Read before show(), after which the panel would always count as visible. Without a parent, a
    // hidden panel returns to the place it had.
    const bool centres = parent && !isVisible();
    // Placing the panel before it appears keeps it from flashing up at its old position and then
    // jumping.
    if (centres)
        centreOn(*parent);
    show();
    if (centres)
        centreOn(*parent); // the window frame is known once shown
    raise();
    activateWindow();
}

void ShortcutReferenceWindow::centreOn(const QWidget &parent)
{
    QRect frame = frameGeometry();
    frame.moveCenter(parent.frameGeometry().center());
    // Moves by the distance between the old and the wanted frame. A frame at (100, 100) that
    // belongs at (300, 150) shifts pos() by (200, 50), which also holds if pos() and the frame's
    // corner differ.
    move(pos() + frame.topLeft() - frameGeometry().topLeft());
}

void ShortcutReferenceWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    saveFrame();
}

void ShortcutReferenceWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    saveFrame();
}

void ShortcutReferenceWindow::saveFrame()
{
    // Size changes made while the panel is hidden, such as the constructor's default, must not
    // overwrite the frame stored by the last run.
    if (isVisible())
        QSettings().setValue(QLatin1String(frameAutosaveName), saveGeometry());
}
