/*
 * Builds the main window's contents in code and ties them to the delegate. buildInterface stacks
 * the header, the waveform stage, the toolbar and the activity row, then hooks the waveform's
 * callbacks up to the counters, the note editors and the edit handling. The toolbar buttons are
 * created along the way, but the waveform, the counter fields, the progress bar, the cancel button
 * and the status text are members that must exist beforehand. Widgets are made without a parent
 * and get one when a layout takes them in. The last two methods serve the finished window: one
 * fades views in, the other repaints the note editors.
 */
#include "app/SCORELOOMAppDelegate.h"

#include "app/AnchoredRowLayout.h"
#include "app/AnimationTiming.h"
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DarkLook.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/RoundedPanel.h"
#include "app/Symbols.h"
#include "app/ToolButton.h"
#include "app/WordmarkView.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>

namespace {

// The size is set in pixels, not points, so text keeps its proportion to the fixed pixel sizes of
// the cells whatever the screen's DPI. Fractions are rounded: 7.6 becomes 8.
QFont pointFont(double size, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    return font;
}

// Labels paint with WindowText and entry fields with Text, so setting both lets one helper serve
// either kind.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

QWidget *makeWordmark()
{
    const QString path = bundleResourcePath(QStringLiteral("Wordmark.png"));
    // A missing path and an unreadable picture both leave a null image, and the name is then shown
    // as plain text instead.
    const QImage image = path.isEmpty() ? QImage() : QImage(path);
    if (!image.isNull()) {
        auto *wordmark = new WordmarkView(image);
        wordmark->setToolTip(QStringLiteral("Scoreloom"));
        wordmark->setFixedSize(170, 41);
        return wordmark;
    }
    auto *label = new QLabel(QStringLiteral("Scoreloom"));
    label->setFont(pointFont(19, QFont::Bold));
    setTextColour(label, DarkLook::accent());
    return label;
}

// A counter field on its rounded face, `width` wide and 29 high.
QWidget *counterFace(ReplaceOnClickTextField *field, double width)
{
    auto *face = new RoundedPanel({DarkLook::white(0.075, 0.96), DarkLook::white(0.34, 0.72), 0.7, 7});
    face->setFixedSize(qRound(width), 29);
    field->setFrame(false);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    field->setFont(pointFont(17, QFont::Medium));
    // Replaces only the horizontal part of the alignment and keeps the field's own vertical one.
    field->setAlignment(Qt::AlignHCenter | (field->alignment() & Qt::AlignVertical_Mask));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, Qt::white);
    // The field fills the whole face, so an opaque base would cover the rounded panel behind it.
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    auto *fill = new QHBoxLayout(face);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(field);
    return face;
}

// The layout is installed on the group, which makes the group the buttons' parent. A hidden button
// takes up no room in such a row.
QHBoxLayout *buttonRow(QWidget *group, const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QWidget *button : buttons)
        row->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

QWidget *SCORELOOMAppDelegate::buildInterface()
{
    auto *root = new QWidget;
    // A plain child widget does not paint its palette's window colour unless this is on.
    root->setAutoFillBackground(true);
    QPalette rootPalette = root->palette();
    rootPalette.setColor(QPalette::Window, DarkLook::windowBackground());
    root->setPalette(rootPalette);

    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(12, 18, 12, 10);
    column->setSpacing(7);
    QWidget *stage = makeWaveformStage();
    stage->setMinimumHeight(240);
    column->addWidget(makeHeader());
    // The stage is the one band with a stretch, so extra height goes to it while the others stay
    // at 54, 58 and 44. The smallest height is 445: those three and the stage's 240 make 396,
    // three gaps of 7 add 21, and the margins add 28.
    column->addWidget(stage, 1);
    column->addWidget(makeToolbar());
    column->addWidget(makeActivity());

    // The waveform may still call after the delegate is gone, so each callback tests this guarded
    // pointer before using it.
    QPointer<SCORELOOMAppDelegate> controller(this);
    waveform->onFile = [controller](const QUrl &file) {
        if (controller)
            controller->importDroppedFile(file);
    };
    waveform->onPosition = [controller](double time) {
        if (!controller)
            return;
        controller->updateCounters(time);
        controller->redrawNoteEditors();
    };
    waveform->selectedZoomFocusTime = [controller]() -> std::optional<double> {
        return controller ? controller->selectedZoomFocusTime() : std::nullopt;
    };
    waveform->onViewport = [controller] {
        if (controller)
            controller->redrawNoteEditors();
    };
    waveform->onEdit = [controller](const BeatMapEdit &edit) {
        if (!controller)
            return;
        // The edit is registered with its states before and after first, then the annotation side
        // is told of the new rhythm, and the repaint comes last so that it shows the result of
        // both.
        controller->registerEdit(edit.before, edit.after, edit.actionName);
        controller->annotationRhythmEdited();
        controller->redrawNoteEditors();
    };
    return root;
}

QWidget *SCORELOOMAppDelegate::makeHeader()
{
    auto *header = new RoundedPanel({DarkLook::panelBackground(), DarkLook::white(0.24, 0.82), 0.5, 5});
    header->setFixedHeight(54);
    auto *row = new AnchoredRowLayout(header);
    row->addWidget(makeWordmark(), {AnchoredRowLayout::Anchor::leading, 8, 8});
    row->addWidget(makeCounter(), {AnchoredRowLayout::Anchor::centred, 0, 10, 12, 8});
    return header;
}

QWidget *SCORELOOMAppDelegate::makeCounter()
{
    // The counters' commits and editing are the beat-map commands'; this builds their faces.
    auto *separator = new QLabel(QStringLiteral("|"));
    separator->setFont(pointFont(17, QFont::Light));
    setTextColour(separator, DarkLook::secondaryLabel());

    // The cell is 94 wide in all. Two faces of 38, two gaps of 2 and side margins of 4 use up 88,
    // which leaves 6 for the separator; a wider face or gap needs a wider cell below.
    QWidget *barAndBeat = centeredCell({counterFace(barField, 38), separator, counterFace(beatField, 38)}, 2);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(counterCell(QStringLiteral("BAR  |  BEAT"), barAndBeat, 94), 0, Qt::AlignVCenter);
    row->addWidget(counterCell(QStringLiteral("TIME"), counterFace(clock, 118), 118), 0, Qt::AlignVCenter);
    row->addWidget(counterCell(QStringLiteral("BPM"), counterFace(tempo, 70), 70), 0, Qt::AlignVCenter);
    row->addWidget(counterCell(QStringLiteral("METER"), counterFace(meter, 58), 58), 0, Qt::AlignVCenter);
    return strip;
}

QWidget *SCORELOOMAppDelegate::makeToolbar()
{
    // Every button starts unchecked at 42 by 42. The type sets how it behaves: a toggle holds its
    // state after a click, a momentary one springs back.
    const auto makeButton = [](const char *symbol, const QString &title, const QString &toolTip,
                               ToolButton::ButtonType type) {
        auto *button = new ToolButton(QString::fromLatin1(symbol), title, {});
        button->setToolTip(toolTip);
        button->setButtonType(type);
        button->setChecked(false);
        button->activeAppearance = false;
        button->updateSurface();
        button->useIconOnlyStyle();
        button->setFixedSize(42, 42);
        return button;
    };
    using Type = ToolButton::ButtonType;

    // The one button kept in a local variable, since it is needed only here; the row's widget owns
    // it from then on.
    ToolButton *start = makeButton("backward.end.fill", QStringLiteral("Start"), QStringLiteral("Start — Home"),
                                   Type::momentaryPushIn);
    playButton = makeButton("play.fill", QStringLiteral("Play"), QStringLiteral("Play — Space"), Type::toggle);
    recordButton = makeButton("record.circle", QStringLiteral("Record"), QStringLiteral("Record — "), Type::toggle);
    metronomeButton = makeButton("metronome", QStringLiteral("Click"), QStringLiteral("Click — M"), Type::toggle);
    exportButton = makeButton("square.and.arrow.up", QStringLiteral("Export"), QStringLiteral("Export — ⇧⌘E"),
                              Type::momentaryPushIn);
    dragMIDIButton = makeButton("doc.fill", QStringLiteral("Drag n Drop"),
                                QStringLiteral("Drag the exported MIDI file into a DAW"), Type::momentaryPushIn);
    dragMIDIButton->showMIDIFileBadge();
    // Starts hidden, and the row closes up around it, so Export stands alone at the edge until
    // this is shown.
    dragMIDIButton->hide();

    connect(recordButton, &QAbstractButton::clicked, this, &SCORELOOMAppDelegate::toggleRecording);
    connect(exportButton, &QAbstractButton::clicked, this, [this] { showExportMenu(); });
    connect(dragMIDIButton, &QAbstractButton::clicked, this, [this] { showDragMIDIHint(); });
    dragMIDIButton->onDrag = [this](QMouseEvent *) { beginMIDIFileDrag(dragMIDIButton); };
    connect(playButton, &QAbstractButton::clicked, this, &SCORELOOMAppDelegate::playPreview);
    connect(start, &QAbstractButton::clicked, this, &SCORELOOMAppDelegate::returnToStart);
    // The lambda drops the checked flag that clicked sends and passes the button itself.
    connect(metronomeButton, &QAbstractButton::clicked, this, [this] { toggleMetronome(metronomeButton); });

    // Called left, but this group is anchored to the centre of the bar below; the other one sits
    // at the trailing edge.
    auto *left = new QWidget;
    buttonRow(left, {recordButton, playButton, start, metronomeButton});
    auto *right = new QWidget;
    buttonRow(right, {exportButton, dragMIDIButton});

    auto *bar = new RoundedPanel({DarkLook::panelBackground(), Qt::transparent, 0, 3});
    bar->setFixedHeight(58);
    auto *row = new AnchoredRowLayout(bar);
    row->addWidget(left, {AnchoredRowLayout::Anchor::centred, 0, std::nullopt, 0, 8});
    row->addWidget(right, {AnchoredRowLayout::Anchor::trailing, 8, std::nullopt, 0, 0});
    return bar;
}

// Progress bar and cancel button start hidden. The row's height is fixed at 44, the same as the
// cancel button's, so showing either one does not move the stage above.
QWidget *SCORELOOMAppDelegate::makeActivity()
{
    progress->setRange(0, 100);
    progress->setFixedWidth(260);
    progress->setTextVisible(false);
    progress->hide();

    cancel->setIcon(Symbols::icon(QStringLiteral("xmark"), 14, Symbols::Weight::semibold, DarkLook::white(0.9)));
    cancel->setIconSize(QSize(14, 14));
    cancel->setAccessibleDescription(QStringLiteral("Cancel"));
    cancel->setToolTip(QStringLiteral("Cancel — Esc"));
    cancel->setFixedHeight(44);
    cancel->hide();
    connect(cancel, &QPushButton::clicked, this, &SCORELOOMAppDelegate::cancelAnalysis);

    setTextColour(status, DarkLook::secondaryLabel());

    auto *activity = new QWidget;
    activity->setFixedHeight(44);
    auto *row = new QHBoxLayout(activity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(status);
    // Takes up the free width, which keeps the status text on the left and the other two on the
    // right.
    row->addStretch(1);
    row->addWidget(progress);
    row->addWidget(cancel);
    return activity;
}

// Equal stretches on both sides keep the views together in the middle at their own widths, however
// wide the cell becomes.
QWidget *SCORELOOMAppDelegate::centeredCell(const QList<QWidget *> &views, double spacing)
{
    auto *cell = new QWidget;
    auto *outer = new QHBoxLayout(cell);
    outer->setContentsMargins(4, 0, 4, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(qRound(spacing));
    for (QWidget *view : views)
        row->addWidget(view, 0, Qt::AlignVCenter);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    return cell;
}

// The width is fixed and has to hold the content. Apart from the bar and beat cell, callers pass
// the width of the face itself, 118 for the clock for instance.
QWidget *SCORELOOMAppDelegate::counterCell(const QString &title, QWidget *content, double width)
{
    auto *caption = new QLabel(title);
    caption->setFont(pointFont(8, QFont::DemiBold));
    caption->setAlignment(Qt::AlignCenter);
    setTextColour(caption, DarkLook::white(0.58));

    auto *cell = new QWidget;
    cell->setFixedWidth(qRound(width));
    auto *stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(caption, 0, Qt::AlignHCenter);
    stack->addWidget(content, 0, Qt::AlignHCenter);
    return cell;
}

// The panel has no parent yet; whoever calls this must place it in a layout or take ownership.
QWidget *SCORELOOMAppDelegate::makeGlassCell()
{
    return new RoundedPanel({DarkLook::white(0.12, 0.78), DarkLook::white(1, 0.2), 0.5, 9});
}

// Works in two steps: every view is first shown fully transparent, then one animation group raises
// them all together. The duration is in seconds.
void SCORELOOMAppDelegate::fadeInTogether(const QList<QWidget *> &views, double duration)
{
    QList<QPointer<QWidget>> faded;
    QList<QPointer<QGraphicsOpacityEffect>> effects;
    for (QWidget *view : views) {
        // A new effect replaces (and so stops) any fade still running on the view.
        auto *effect = new QGraphicsOpacityEffect;
        // Set before show, so that the view does not flash at full strength for a frame.
        effect->setOpacity(0);
        view->setGraphicsEffect(effect);
        view->show();
        faded.append(view);
        effects.append(effect);
    }
    if (views.isEmpty())
        return;
    views.first()->window()->update();

    QObject *application = QCoreApplication::instance();
    // A zero timer waits for the return to the event loop, so the fades start together once this
    // call is over. The application is both context and parent, so the animation does not depend
    // on the delegate, and the lists are copied into the lambda.
    QTimer::singleShot(0, application, [faded, effects, duration, application] {
        auto *group = new QParallelAnimationGroup(application);
        for (const QPointer<QGraphicsOpacityEffect> &effect : effects) {
            // The effect is gone if its view was destroyed or a newer fade replaced it before the
            // timer fired. That view is skipped and the others still fade.
            if (!effect)
                continue;
            auto *fade = new QPropertyAnimation(effect.data(), "opacity", group);
            fade->setStartValue(0.0);
            fade->setEndValue(1.0);
            // Qt counts in milliseconds: 0.25 becomes 250.
            fade->setDuration(int(std::lround(duration * 1000)));
            fade->setEasingCurve(AnimationTiming::easeOut());
        }
        QObject::connect(group, &QAbstractAnimation::finished, application, [faded, effects] {
            // Faded in: each view draws on its own again, unless a later fade took it over.
            for (qsizetype i = 0; i < faded.size(); ++i) {
                // Removing the effect also deletes it. Comparing with this fade's own effect keeps
                // an older fade that ends late from cutting a newer one short.
                if (faded[i] && effects[i] && faded[i]->graphicsEffect() == effects[i].data())
                    faded[i]->setGraphicsEffect(nullptr);
            }
        });
        // The group's parent lives as long as the program, so without this policy finished groups
        // would pile up.
        group->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// update only schedules a paint, and Qt merges requests made before the next one, so calling this
// on every playhead or viewport change stays cheap. Views that do not exist are skipped.
void SCORELOOMAppDelegate::redrawNoteEditors()
{
    for (QWidget *view : std::initializer_list<QWidget *>{pianoRoll, velocityLane, pedalLane, editorGutter}) {
        if (view)
            view->update();
    }
}
