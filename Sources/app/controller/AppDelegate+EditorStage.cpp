// The editor stage: the waveform, the divider, the MIDI pane's header bar,
// the roll with its controller lanes, and the keyboard gutter beside them;
// the option toggles of both panes; and the share of the stage's height the
// divider, the grow commands and the balance command give the roll.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DarkLook.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/EditorStageMetrics.h"
#include "app/KnobHandle.h"
#include "app/RoundedPanel.h"
#include "app/SidebarToggleButton.h"
#include "app/Symbols.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <functional>

namespace Metrics = EditorStageMetrics;

namespace {

// Keys must match the drawer labels given in makeOptionToggles letter for letter. showPaneOptions
// looks titles up here, so "Keys" becomes "Piano Keyboard" in the menu, while a label without an
// entry appears in the menu unchanged.
const QHash<QString, QString> &paneOptionTitles()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QHash<QString, QString> titles{
        {QStringLiteral("Norm"), QStringLiteral("Normalize Audio")},
        {QStringLiteral("Follow"), QStringLiteral("Centered Playback Follow")},
        {QStringLiteral("Return"), QStringLiteral("Return to Cursor on Stop")},
        {QStringLiteral("Names"), QStringLiteral("Note Names")},
        {QStringLiteral("Keys"), QStringLiteral("Piano Keyboard")},
        {QStringLiteral("Roll"), QStringLiteral("MIDI Roll")},
    };
    return titles;
}

// Runs `place` whenever the watched widget is resized or shown: the floating
// views of the stage follow the widget they sit on.
class ResizeFollower : public QObject {
public:
    // The follower is a child of `owner` and goes away with it, and Qt then drops the event
    // filter. `place` also runs once here, so the floating view has a position before the first
    // event arrives. Whatever `place` captures must live as long as `owner`.
    ResizeFollower(QWidget *watched, QObject *owner, std::function<void()> place)
        : QObject(owner), place_(std::move(place))
    {
        watched->installEventFilter(this);
        place_();
    }

protected:
    // The filter only observes: returning false lets the watched widget handle its own resize or
    // show event as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place_();
        return false;
    }

private:
    std::function<void()> place_;
};

} // namespace

// Wraps `action` so that a click arriving after the delegate is gone does nothing. The actions
// passed in capture a plain `this`, and this guard is what keeps them from running on a deleted
// delegate. The button is created without a parent.
SidebarToggleButton *SCORELOOMAppDelegate::makeOptionToggle(const char *symbol, const char *label,
                                                            const char *toolTip,
                                                            std::function<void(SidebarToggleButton *)> action)
{
    const QPointer<SCORELOOMAppDelegate> weak(this);
    return new SidebarToggleButton(QString::fromUtf8(symbol), QString::fromUtf8(label), QString::fromUtf8(toolTip),
                                   [weak, action](SidebarToggleButton *sender) {
                                       if (weak)
                                           action(sender);
                                   });
}

// Creates the toggles, then copies the stored option state onto them and onto the roll. The
// waveform and the piano roll must exist by now, and makeWaveformStage has to call this before it
// puts the toggles into the pane headers.
void SCORELOOMAppDelegate::makeOptionToggles()
{
    // The follow toggle shows its mode through its symbol and tool tip, so both are chosen from
    // the waveform's current mode.
    const bool page = waveform->playbackFollowMode() == PlaybackFollowMode::page;
    gridButton = makeOptionToggle("square.grid.2x2", "Grid", "Show Beat Grid — G",
                                  [this](SidebarToggleButton *sender) { toggleGrid(sender); });
    curveButton = makeOptionToggle("chart.xyaxis.line", "Tempo", "Show Tempo Curve — C",
                                   [this](SidebarToggleButton *sender) { toggleCurve(sender); });
    followButton = makeOptionToggle(page ? "rectangle.leadinghalf.inset.filled" : "viewfinder", "Follow",
                                    page ? "Playback follow: Page at Screen Edge" : "Playback follow: Centered Cursor",
                                    [this](SidebarToggleButton *) { togglePlaybackFollow(); });
    returnToCursorButton = makeOptionToggle("arrow.uturn.backward", "Return", "Return to Playback Cursor on Stop",
                                            [this](SidebarToggleButton *sender) { toggleReturnToCursorOnStop(sender); });
    pianoRollGridButton = makeOptionToggle("squareshape.split.3x3", "Grid", "Piano Roll Grid: 1/8 Notes",
                                           [this](SidebarToggleButton *) { cyclePianoRollGrid(); });
    // Snap and Names pass the button's checked state on as the new value, so they depend on the
    // click having flipped it already. The toggles that ignore their sender leave it to the called
    // method to work out the new state.
    pianoRollSnapButton = makeOptionToggle("circle.grid.cross", "Snap", "Snap MIDI Notes to Piano Roll Grid",
                                           [this](SidebarToggleButton *sender) {
                                               setPianoRollSnapEnabled(sender->isChecked());
                                           });
    noteNamesButton = makeOptionToggle("textformat", "Names", "Show or Hide Note Names Inside MIDI Notes",
                                       [this](SidebarToggleButton *sender) {
                                           setMIDINoteNamesVisible(sender->isChecked());
                                       });
    velocityLaneButton = makeOptionToggle("slider.horizontal.3", "Control", "Show or Hide MIDI Controller Lane",
                                          [this](SidebarToggleButton *) { toggleVelocityLaneFromMenu(); });
    normalizeButton = makeOptionToggle("waveform.badge.plus", "Norm", "Normalize Audio (Non-destructive)",
                                       [this](SidebarToggleButton *) { toggleNormalizeFromMenu(); });
    midiVisibilityButton = makeOptionToggle("pianokeys", "Keys", "Show or Hide Editor Gutter",
                                            [this](SidebarToggleButton *) { toggleMIDIPianoRoll(); });
    midiRollButton = makeOptionToggle("rectangle.bottomhalf.inset.filled", "Roll", "Show or Hide MIDI Roll",
                                      [this](SidebarToggleButton *) { toggleMIDIRoll(); });

    // New buttons know nothing of the stored options, so each appearance is set from the
    // delegate's own fields.
    returnToCursorButton->setActiveAppearance(returnsToCursorOnStop);
    // A subdivision of 1 counts as no grid, so the button looks on from 2 upwards.
    pianoRollGridButton->setActiveAppearance(pianoRollGridSubdivision > 1);
    pianoRollSnapButton->setActiveAppearance(pianoRollSnapEnabled);
    noteNamesButton->setActiveAppearance(showsMIDINoteNames);
    velocityLaneButton->setActiveAppearance(showsVelocityLane);
    normalizeButton->setActiveAppearance(normalizesWaveform);
    midiVisibilityButton->setActiveAppearance(showsMIDIKeyboardLegend);
    midiRollButton->setActiveAppearance(showsMIDIRoll);

    // The roll only gets subdivisions from 1 to 8: a stored 0 becomes 1 and a stored 12 becomes 8.
    // The stored value itself is left alone.
    pianoRoll->gridSubdivision = std::clamp(pianoRollGridSubdivision, 1, 8);
    pianoRoll->snapsAnnotationsToGrid = pianoRollSnapEnabled;
    pianoRoll->showsNoteNames = showsMIDINoteNames;
    // The lines above write plain fields, which do not repaint by themselves.
    pianoRoll->update();

    // These toggles are reached through the "…" menus and are not placed in the header columns.
    // The order here is the order of the menu items.
    audioPaneOptions = {normalizeButton.data(), followButton.data(), returnToCursorButton.data()};
    midiPaneOptions = {noteNamesButton.data(), midiVisibilityButton.data(), midiRollButton.data()};
}

// Builds two separate things: a floating glass column of controls, which is a child of `lane`, and
// an empty bar of the given height, which is returned for the caller to place or delete. Deleting
// the bar leaves the column in place. `title` is only used in the options button's tool tip and
// accessible description.
QWidget *SCORELOOMAppDelegate::makePaneHeader(const QString &title, const QList<QWidget *> &controls,
                                              QWidget *adjustment, std::function<void(QPushButton *)> optionsAction,
                                              QWidget *lane, double height)
{
    auto *options = new QPushButton;
    options->setIcon(Symbols::icon(QStringLiteral("ellipsis"), 14, Symbols::Weight::medium, DarkLook::secondaryLabel()));
    options->setAccessibleDescription(title + QStringLiteral(" options"));
    options->setToolTip(title + QStringLiteral(" options"));
    options->setFlat(true);
    options->setFocusPolicy(Qt::NoFocus);
    options->setFixedSize(28, 24);
    // The button can be captured as a plain pointer because the lambda only runs from that
    // button's own click.
    connect(options, &QPushButton::clicked, this, [options, optionsAction] { optionsAction(options); });

    // In a lane too short for the column, the column scrolls inside the glass.
    QWidget *glass = makeGlassCell();
    glass->setParent(lane);
    auto *inset = new QVBoxLayout(glass);
    inset->setContentsMargins(7, 6, 7, 6);
    auto *scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the viewport's width, which lets the centred alignment below work
    // against the full width of the glass.
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    inset->addWidget(scroller);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    for (QWidget *control : controls) {
        // Clearing the label leaves an icon that fits the 28 by 24 cell. It also removes the key
        // that showPaneOptions uses for its titles, so a toggle placed in a column should not be
        // in an options list as well.
        if (auto *toggle = qobject_cast<SidebarToggleButton *>(control))
            toggle->setDrawerLabel({});
        control->setFixedSize(28, 24);
        column->addWidget(control, 0, Qt::AlignHCenter);
    }
    adjustment->setFixedSize(24, 18);
    column->addWidget(adjustment, 0, Qt::AlignHCenter);
    column->addWidget(options, 0, Qt::AlignHCenter);
    // The content gets its layout and controls before it is handed over, and from here on the
    // scroll area owns it.
    scroller->setWidget(content);
    // The column sits 9 points from the lane's right edge, centred, as tall as
    // it wants or as the lane allows (it then scrolls out of sight).
    const int rows = int(controls.size());
    // Watches the lane but belongs to the glass, so it ends with the view it moves. In a lane 600
    // wide the glass starts at 549 and ends at 591, 9 points from the edge. In a lane 200 high, a
    // glass 120 high starts at 40.
    new ResizeFollower(lane, glass, [lane, glass, rows] {
        const int glassHeight = qRound(Metrics::paneGlassHeight(rows, lane->height()));
        glass->setGeometry(lane->width() - 9 - 42, (lane->height() - glassHeight) / 2, 42, glassHeight);
        // Keeps the column above other children of the lane.
        glass->raise();
    });

    auto *bar = new RoundedPanel({DarkLook::panelBackground(), Qt::transparent, 0, 0});
    bar->setFixedHeight(qRound(height));
    return bar;
}

// The menu is built afresh on each call, so its check marks show the state of that moment. It
// lives on the stack, so a presentPaneOptions hook has to finish with it before returning.
void SCORELOOMAppDelegate::showPaneOptions(const QList<QPointer<SidebarToggleButton>> &options, QWidget *sender)
{
    QMenu menu;
    for (const QPointer<SidebarToggleButton> &toggle : options) {
        if (!toggle)
            continue;
        QAction *item = menu.addAction(paneOptionTitles().value(toggle->drawerLabel(), toggle->drawerLabel()));
        item->setCheckable(true);
        item->setChecked(paneOptionChecked(toggle));
        // The lambda keeps a guarded pointer, so performPaneOption receives null if the toggle has
        // been destroyed by the time the item is chosen.
        connect(item, &QAction::triggered, this, [this, toggle] { performPaneOption(toggle); });
    }
    if (presentPaneOptions) {
        presentPaneOptions(menu);
        return;
    }
    // Opens with its top left corner at the button's bottom left corner, and blocks until the menu
    // closes.
    menu.exec(sender->mapToGlobal(QPoint(0, sender->height())));
}

bool SCORELOOMAppDelegate::paneOptionChecked(const SidebarToggleButton *toggle) const
{
    // The follow toggle always looks on; its item says whether the view is centred.
    if (toggle == followButton.data())
        return waveform->playbackFollowMode() == PlaybackFollowMode::centered;
    return toggle->isChecked();
}

// Goes through the toggle's own click, so a menu choice takes the same path as pressing the
// button, including the flip of its checked state. A null toggle is ignored.
void SCORELOOMAppDelegate::performPaneOption(SidebarToggleButton *toggle)
{
    if (toggle)
        toggle->click();
}

// Connects the existing views with each other, builds the toggles and pane columns, then lays
// everything out in a new stage without a parent. The views, handles, picker and gutter must
// already exist. The order matters: callbacks and toggles first, then the headers that hold the
// toggles, then visibility once the layout has given each view a parent.
QWidget *SCORELOOMAppDelegate::makeWaveformStage()
{
    auto *stage = new RoundedPanel({DarkLook::windowBackground(), Qt::transparent, 0, 9});

    const QPointer<SCORELOOMAppDelegate> weak(this);
    gainHandle->onChange = [weak](double value) {
        if (weak)
            weak->waveform->setVerticalGain(Metrics::verticalGain(value));
    };
    // The zoom handle changes the height of a pitch row, then runs the roll's viewport callback so
    // that the gutter is redrawn at the same scale.
    pianoRollZoomHandle->onChange = [weak](double value) {
        if (!weak)
            return;
        weak->pianoRoll->pitchRowHeight = Metrics::pitchRowHeight(value);
        weak->pianoRoll->update();
        if (weak->pianoRoll->onVerticalViewport)
            weak->pianoRoll->onVerticalViewport();
    };
    // The gutter draws beside the roll, so a vertical change in the roll has to repaint both or
    // they would drift apart on screen.
    pianoRoll->onVerticalViewport = [weak] {
        if (!weak)
            return;
        weak->editorGutter->update();
        weak->pianoRoll->update();
    };
    velocityLane->onResize = [weak](double height) {
        if (!weak)
            return;
        // The exact height is kept as a double for the gutter, and only the widget's own height is
        // rounded to whole pixels.
        weak->velocityLaneHeightConstraint = Metrics::controllerLaneHeight(height);
        weak->velocityLane->setFixedHeight(qRound(weak->velocityLaneHeightConstraint));
        weak->editorGutter->velocityLaneHeight = weak->velocityLaneHeightConstraint;
        weak->editorGutter->update();
        // Lays the stage out at once, so the neighbours move within the same drag step instead of
        // waiting for the event loop.
        if (QWidget *stage = weak->velocityLane->parentWidget())
            stage->layout()->activate();
    };
    editorDivider->onDrag = [weak](double dy) {
        if (weak)
            weak->resizePianoRoll(dy);
    };
    editorDivider->onDoubleClick = [weak] {
        if (weak)
            weak->balanceEditors();
    };

    // Has to come before the makePaneHeader calls, which take these buttons as their controls.
    makeOptionToggles();

    controllerLanePicker->clear();
    // Each item carries its controller number as data, with 0 standing for velocity. The handler
    // below reads that data, so the items' order matters only to the setCurrentIndex call.
    controllerLanePicker->addItem(QStringLiteral("Velocity"), 0);
    controllerLanePicker->addItem(QStringLiteral("Sustain Pedal (CC64)"), 64);
    // Any stored controller other than 64 selects the velocity item.
    controllerLanePicker->setCurrentIndex(selectedControllerLaneCC == 64 ? 1 : 0);
    controllerLanePicker->setToolTip(QStringLiteral("Choose the MIDI controller shown in the bottom lane"));
    controllerLanePicker->setFont([] {
        QFont font;
        font.setPixelSize(10);
        font.setWeight(QFont::Medium);
        return font;
    }());
    // `activated` fires only when the user picks an item, so the setCurrentIndex call above does
    // not trigger a lane change.
    connect(controllerLanePicker, &QComboBox::activated, this,
            [this](int index) { selectControllerLane(controllerLanePicker->itemData(index).toInt()); });

    pianoRollHeightConstraint = Metrics::initialPianoRollHeight;
    velocityLaneHeightConstraint = Metrics::initialVelocityLaneHeight;
    pedalLaneHeightConstraint = Metrics::initialPedalLaneHeight;
    // The MIDI views have fixed heights, so a change to one of them is paid for by the waveform,
    // the only stretching item in the stack.
    pianoRoll->setFixedHeight(qRound(pianoRollHeightConstraint));
    velocityLane->setFixedHeight(qRound(velocityLaneHeightConstraint));
    pedalLane->setFixedHeight(qRound(pedalLaneHeightConstraint));
    editorDivider->setFixedHeight(qRound(Metrics::dividerHeight));

    // The audio pane keeps only its control column: it has no header bar.
    delete makePaneHeader(QStringLiteral("AUDIO"), {gridButton, curveButton}, gainHandle,
                          [this](QPushButton *sender) { showPaneOptions(audioPaneOptions, sender); }, waveform,
                          Metrics::audioHeaderHeight);
    QWidget *midiHeader = makePaneHeader(
        QStringLiteral("MIDI"), {pianoRollGridButton, pianoRollSnapButton, velocityLaneButton}, pianoRollZoomHandle,
        [this](QPushButton *sender) { showPaneOptions(midiPaneOptions, sender); }, pianoRoll, Metrics::midiHeaderHeight);
    midiPaneHeader = midiHeader;

    auto *row = new QHBoxLayout(stage);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The gutter sits in the row rather than in the stack, so it spans the whole stage height
    // beside the waveform and the lanes.
    row->addWidget(editorGutter);
    auto *stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The waveform takes whatever height the MIDI pane leaves.
    stack->addWidget(waveform, 1);
    stack->addWidget(editorDivider);
    stack->addWidget(midiHeader);
    stack->addWidget(pianoRoll);
    stack->addWidget(velocityLane);
    stack->addWidget(pedalLane);
    row->addLayout(stack, 1);
    // Set once the views are in the stage: a view shown without a parent
    // would become a window of its own.
    pianoRoll->setVisible(showsMIDIRoll);
    // Without the roll there is nothing to resize, so the divider is shown and hidden with it.
    editorDivider->setVisible(showsMIDIRoll);
    // Both lanes start hidden. A box layout gives hidden widgets no room, so their fixed heights
    // count only once they are shown.
    velocityLane->hide();
    pedalLane->hide();
    controllerLanePicker->setParent(stage);
    controllerLanePicker->hide();
    // Floats the picker over the gutter's lower end, 7 points above the stage's bottom. With a
    // stage 600 high and a gutter 60 wide it lies at y 569, is 56 wide and leaves 2 points on
    // either side. The lower limit of 0 avoids a negative width when the gutter is narrower than
    // 4.
    new ResizeFollower(stage, controllerLanePicker, [this, stage] {
        const int width = std::max(0, editorGutter->width() - 4);
        controllerLanePicker->setGeometry(2, stage->height() - 7 - 24, width, 24);
        controllerLanePicker->raise();
    });

    // The gutter keeps its own copy of the roll's height, which has to start out equal to the
    // constraint.
    editorGutter->pianoRollHeight = pianoRollHeightConstraint;
    applyMIDIKeyboardLegendVisibility();
    waveform->setPlaceholderAlignmentView(stage);
    pianoRoll->placeholderAlignmentView = stage;
    return stage;
}

// Height taken from the stack by the lanes below the roll. With a velocity lane 90 high on show
// and the pedal lane hidden, the result is 90.
double SCORELOOMAppDelegate::shownLaneHeights() const
{
    double lanes = 0;
    for (const QWidget *lane : {static_cast<QWidget *>(velocityLane), static_cast<QWidget *>(pedalLane)}) {
        // isHidden reports the lane's own state, so a shown lane counts even while the window
        // itself is not on screen yet.
        if (lane && !lane->isHidden())
            lanes += lane->height();
    }
    return lanes;
}

// The layouts have no margins, so the stage's height is also the stack's height. It is 0 while the
// roll has no parent.
double SCORELOOMAppDelegate::editorStackHeight() const
{
    return pianoRoll->parentWidget() ? pianoRoll->parentWidget()->height() : 0;
}

// The height is held in three places, the constraint, the widget and the gutter, and this keeps
// them equal. It does not limit the value; the callers here pass heights already worked out by
// Metrics.
void SCORELOOMAppDelegate::setPianoRollHeight(double height)
{
    pianoRollHeightConstraint = height;
    pianoRoll->setFixedHeight(qRound(height));
    if (QWidget *stage = pianoRoll->parentWidget())
        stage->layout()->activate();
    editorGutter->pianoRollHeight = height;
    editorGutter->update();
}

// A drag is ignored while the roll is hidden or not yet in a stage. The new height starts from the
// unrounded constraint rather than the widget's height, so pixel rounding does not feed into the
// next drag step.
void SCORELOOMAppDelegate::resizePianoRoll(double dy)
{
    if (pianoRoll->isHidden() || !pianoRoll->parentWidget())
        return;
    setPianoRollHeight(
        Metrics::resizedPianoRollHeight(pianoRollHeightConstraint, dy, editorStackHeight(), shownLaneHeights()));
}

// Replaces any height set by dragging. It refuses under the same condition as resizePianoRoll, but
// tells the user so in the status line.
void SCORELOOMAppDelegate::balanceEditors()
{
    if (pianoRoll->isHidden() || !pianoRoll->parentWidget()) {
        status->setStringValue(QStringLiteral("Load and transcribe audio before balancing the editors"));
        return;
    }
    setPianoRollHeight(Metrics::balancedPianoRollHeight(editorStackHeight(), shownLaneHeights()));
    status->setStringValue(QStringLiteral("Waveform and piano roll balanced"));
}
