#pragma once

#include "model/AnalysisSnapshot.h"
#include "model/BeatMapState.h"
#include "model/EditCommand.h"
#include "model/EditDocument.h"
#include "timeline/TimeAxis.h"
#include "timeline/WaveformRollHooks.h"
#include "waveform/BeatMapArithmetic.h"
#include "waveform/BeatMapCommands.h"
#include "waveform/PeakPyramid.h"
#include "waveform/TapTempoGrid.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QMenu;
class QPainter;
class QTimer;
struct UpwardCanvas;
class ColumnRaster;

// The audio editor strip: the analysed waveform with its beat map, tempo curve,
// trim range, edit cursor, playback line, seconds ruler and scrollbar. It
// draws the beat map of an EditDocument on a TimeAxis, both shared with the
// piano roll and its lanes; until its owner hands it those, it uses its own.
//
// Laid out with y growing upwards from the bottom edge; painting converts
// through UpwardCanvas only. Pointer and keyboard input and the beat-map edits
// live in their own WaveformView+*.cpp files.
class WaveformView : public QWidget, public WaveformRollHooks {
public:
    // The undoable beat-map state.
    using EditState = BeatMapState;

    using PlaybackFollowMode = ::PlaybackFollowMode;
    static QString rawValue(PlaybackFollowMode mode);
    static std::optional<PlaybackFollowMode> playbackFollowModeFromRawValue(const QString &rawValue);

    // What the current mouse drag moves.
    struct DragTarget {
        enum class Kind { none, beat, pan, scrollbar, trimStart, trimEnd };
        Kind kind = Kind::none;
        int beatIndex = 0; // for Kind::beat
        bool operator==(const DragTarget &) const = default;
    };

    // The outcome of spreading the beats between two downbeats evenly.
    struct EqualBeatSpreadResult {
        enum class Kind { spread, alreadyEven, needsOneSelectedBeat, notADownbeat, noFollowingDownbeat, noInnerBeats };
        Kind kind = Kind::needsOneSelectedBeat;
        int innerBeats = 0; // for spread and alreadyEven
        bool operator==(const EqualBeatSpreadResult &) const = default;
    };

    // A half-open range [lower, upper) of beat indices.
    using IndexRange = BeatIndexRange;

    explicit WaveformView(QWidget *parent = nullptr);
    ~WaveformView() override;

    // The document whose beat map is drawn and edited, and the axis it is
    // drawn on. Neither is owned; each must outlive its use here.
    EditDocument &document() const { return *document_; }
    void setDocument(EditDocument *document);
    TimeAxis &timeAxis() const { return *axis_; }
    void setTimeAxis(TimeAxis *axis);

    // Callbacks to the owner; each may be empty.
    std::function<void(double playhead)> onPosition;
    // An edit of the beat map, already applied to the document.
    std::function<void(const BeatMapEdit &edit)> onEdit;
    std::function<void()> onViewport;
    std::function<QMenu *()> onBeatContextMenu;
    std::function<std::optional<double>()> selectedZoomFocusTime;

    // The analysis. Assigning one reloads the beat map from it, resets trim,
    // playhead, zoom and view start, empties the beat selection and rebuilds
    // the peak pyramid.
    const std::optional<AnalysisSnapshot> &snapshot() const { return snapshot_; }
    void setSnapshot(std::optional<AnalysisSnapshot> snapshot);

    const BeatMapState &beatMap() const { return document_->beatMap(); }
    const QList<double> &beats() const { return beatMap().beats; }
    void setBeats(QList<double> beats);
    const QSet<int> &barStarts() const { return beatMap().barStarts; }
    void setBarStarts(QSet<int> barStarts);
    const QSet<int> &selectedBeatIndices() const { return selectedBeatIndices_; }
    void setSelectedBeatIndices(QSet<int> indices);
    // Empties the beat selection; true when there was one.
    bool clearSelection();

    double trimStart() const { return beatMap().trimStart; }
    void setTrimStart(double seconds);
    double trimEnd() const { return beatMap().trimEnd; }
    void setTrimEnd(double seconds);

    double zoom() const { return axis_->zoom(); }
    double viewStart() const { return axis_->viewStart(); }
    double verticalGain() const { return verticalGain_; }
    void setVerticalGain(double gain); // limited to 0.5...8
    double waveformNormalizationGain() const { return waveformNormalizationGain_; }

    // Beats per bar, at least 1; setting it re-lays the bars from beat 0.
    int meterNumerator() const { return beatMap().meterNumerator; }
    void setMeterNumerator(int numerator);
    int meterDenominator() const { return beatMap().meterDenominator; }

    bool showsBeats() const { return showsBeats_; }
    void setShowsBeats(bool shows);
    bool showsTempo() const { return showsTempo_; }
    void setShowsTempo(bool shows);
    bool locksBeatGrid() const { return locksBeatGrid_; }
    void setLocksBeatGrid(bool locks);
    bool normalizesWaveform() const { return normalizesWaveform_; }
    void setNormalizesWaveform(bool normalizes);

    bool isAnalyzing() const { return isAnalyzing_; }
    void setAnalyzing(bool analyzing);
    double analysisProgress() const { return analysisProgress_; }
    void setAnalysisProgress(double percent);
    const QString &analysisMessage() const { return analysisMessage_; }
    void setAnalysisMessage(const QString &message);
    const QString &emptyPrompt() const { return emptyPrompt_; }
    void setEmptyPrompt(const QString &prompt);
    QWidget *placeholderAlignmentView() const { return placeholderAlignmentView_; }
    void setPlaceholderAlignmentView(QWidget *view);
    double placeholderCenterX() const;

    // The edit cursor. Every assignment restarts the cursor pulse and reports
    // the position through onPosition.
    double playhead() const { return axis_->axisPlayhead(); }
    void setPlayhead(double seconds) { axis_->setPlayhead(seconds); }

    PlaybackFollowMode playbackFollowMode() const { return axis_->axisFollowMode(); }
    void setPlaybackFollowMode(PlaybackFollowMode mode) { axis_->setFollowMode(mode); }
    // The running playback's position; empty when stopped. Setting it follows
    // the playback line in the chosen mode.
    std::optional<double> playbackPosition() const { return axis_->axisPlaybackPosition(); }
    void setPlaybackPosition(std::optional<double> seconds) { axis_->setPlaybackPosition(seconds); }

    // The display of a recording in progress, which replaces everything else.
    void beginLiveRecording();
    void appendLiveRecordingPeak(double level);
    void endLiveRecording();
    const std::optional<QList<double>> &liveRecordingPeaks() const { return liveRecordingPeaks_; }

    EditState editState() const { return beatMap(); }
    // Restores a beat-map state (undo, restores); records no edit.
    void apply(const EditState &state);

    // Beat-map edits (WaveformView+BeatMap.cpp). Each captures the state before,
    // changes the map, redraws and hands before and after to onEdit, last, when
    // it changed something. Beat times they write are whole microseconds.
    void insertBar(int numerator);
    // False when the downbeat was already there.
    bool markDownbeatAtCursor();
    // False when there were no beats.
    bool clearAllBeats();
    void deleteSelectedBeats();
    // Whether beats moved.
    bool nudgeSelectedBeats(double delta);
    // False when refused (a tempo outside 20...400 BPM or an empty trim range)
    // or when the grid was already there.
    bool createSteadyGridFromCursor(double bpm, int denominator);
    EqualBeatSpreadResult equallySpreadBeatsToNextDownbeat();
    // Re-lays the bars from the first downbeat; true when that recorded an edit
    // (the meter or the bars changed).
    bool changeMeter(int numerator, int denominator);
    // A constant grid through the edit cursor over the trim range. False when
    // refused: a tempo outside 20...400 BPM or an empty trim range.
    bool applyManualTempo(double bpm, int denominator);
    // Replaces the rhythm of the analysis, keeping trim, cursor, zoom and view
    // start; records no edit.
    void applyDetectedRhythm(double bpm, const QList<double> &beats, const QList<double> &downbeats);
    std::optional<beatmap::MusicalPosition> musicalPosition(double seconds) const;
    std::optional<double> timeFor(int bar, int beat) const;
    // Tapping a grid along with playback (WaveformView+TapTempo.cpp). Beginning
    // removes the beats from the edit cursor on and returns the state before;
    // each accepted tap adds a beat and re-lays the bars after the last kept
    // bar start, recording no edit; finishing reports the whole grid as one
    // edit "Tap Beat Grid", or puts the state back when no beat changed.
    EditState beginTappedGrid();
    bool addTappedBeat(double seconds);
    void finishTappedGrid(const EditState &before);
    // The beat menu for the visible beat within 6 points of x: selects it and
    // moves the edit cursor to it first. Null when no beat is that near.
    QMenu *beatContextMenu(double x);

    // Pointer hit zones (WaveformView+Input.cpp), in the view's upward coordinates.
    std::optional<DragTarget> hitEditFlag(QPointF upwardPoint) const;
    void moveScrollbar(double x);
    DragTarget dragTarget() const { return dragTarget_; }

    // WaveformRollHooks
    QSet<int> activelyDraggedBeatIndices() const override;
    double editCursorPulseOpacity() const override;
    double axisAlpha() const override;
    bool axisIsAnalyzing() const override { return isAnalyzing_; }
    void scrollAxisWithWheel(QWheelEvent *event) override;
    void zoomAxis(double zoom) override { setZoom(zoom); }
    void panAxisTo(double viewStart) override { setViewStart(viewStart); }
    QMenu *beatContextMenuAtX(double x) override { return beatContextMenu(x); }

    // The beats with a <= beat <= b.
    IndexRange beatIndexRange(double a, double b) const { return ::beatIndexRange(beats(), a, b); }

    // Axis moves: each does nothing without an analysis.
    AxisGeometry axisGeometry() const { return axis_->axisGeometry(); }
    void setViewStart(double seconds) { axis_->setViewStart(seconds); }
    void setZoom(double zoom) { axis_->setZoom(zoom); }
    void panHorizontally(double startViewStart, double dx) { axis_->panHorizontally(startViewStart, dx); }
    void centerEditCursor() { axis_->centerEditCursor(); }
    void centerEditCursorIfOffscreen() { axis_->centerEditCursorIfOffscreen(); }
    void followPlaybackIfNeeded() { axis_->followPlaybackIfNeeded(); }

    // The time source of the cursor pulse, the spinner and the message reveal,
    // in seconds; a steady clock unless replaced (tests fix it).
    void setClock(std::function<double()> clock);

    static constexpr double zoomButtonWidth = 17;
    static constexpr double scrollbarHeight = 14; // the scrollbar and zoom buttons, along the bottom edge
    static constexpr double redrawInterval = 1.0 / 24;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Input (WaveformView+Input.cpp): the one conversion of event positions
    // into the view's upward coordinates, and one handler per drag target.
    QPointF upwardPoint(QPointF widgetPosition) const;
    double timeAtX(double x) const { return axisGeometry().timeForX(x); }
    void dragBeat(int index, QPointF point);
    void dragTrimStart(QPointF point);
    void dragTrimEnd(QPointF point);
    void finishDrag();
    // Beat-map edits (WaveformView+BeatMap.cpp): the new map goes to the
    // document and, when it differs from `before`, to onEdit.
    bool commitEdit(const EditState &before, EditState after, const QString &actionName);
    bool commitOutcome(const EditState &before, beatcommands::Outcome outcome, const QString &actionName);
    double analysedBpm() const;
    void playheadDidChange();
    void beatMapDidChange(EditDocument::Change change);
    double now() const { return clock_(); }
    template <typename Field, typename Value>
    void storeAndRedraw(Field &field, Value &&value)
    {
        field = std::forward<Value>(value);
        update();
    }
    void animationTick();
    QRect editCursorUpdateRect() const;

    // Drawing, one routine per layer (WaveformView+Drawing.cpp and
    // WaveformView+Overlays.cpp). The editor layers that do not move between
    // frames are kept in staticLayers_, over a copy of the waveform layer kept
    // in waveformLayer_, and each is repainted only when what it shows changes.
    void drawEditor(QPainter &painter, const AnalysisSnapshot &snapshot);
    void drawLayersAboveWaveform(QImage &image, const AnalysisSnapshot &snapshot) const;
    void drawWaveform(ColumnRaster &raster, const AnalysisSnapshot &snapshot) const;
    void drawTempoCurve(ColumnRaster &raster, const AnalysisSnapshot &snapshot) const;
    void drawBeats(ColumnRaster &raster, const AnalysisSnapshot &snapshot) const;
    void drawTrim(ColumnRaster &raster, const AnalysisSnapshot &snapshot) const;
    void drawCursors(QPainter &painter, const AnalysisSnapshot &snapshot) const;
    void drawTimeline(QPainter &painter, const AnalysisSnapshot &snapshot) const;
    void drawScrollbar(QPainter &painter, const AnalysisSnapshot &snapshot) const;
    void drawLiveRecording(QPainter &painter, const QList<double> &peaks) const;
    void drawAnalysisOverlay(QPainter &painter) const;
    void drawEmptyPrompt(QPainter &painter) const;
    void drawBorder(QPainter &painter) const;
    void rebuildPeakLevels();
    UpwardCanvas canvas() const;

    // Everything the waveform layer is drawn from, and everything the static
    // editor layers are drawn from; a change of any of it repaints them.
    struct WaveformLayerInputs {
        quint64 snapshotGeneration = 0;
        QSize size;
        qreal devicePixelRatio = 1;
        double zoom = 1, viewStart = 0, gain = 1;
        bool operator==(const WaveformLayerInputs &) const = default;
    };
    struct StaticLayerInputs {
        WaveformLayerInputs waveform;
        QList<double> beats;
        QSet<int> barStarts;
        QSet<int> selectedBeatIndices;
        double trimStart = 0, trimEnd = 0;
        bool showsBeats = true, showsTempo = true;
        bool operator==(const StaticLayerInputs &) const = default;
    };
    StaticLayerInputs staticLayerInputs(qreal devicePixelRatio) const;

    QPointer<EditDocument> document_;
    QPointer<TimeAxis> axis_;
    std::optional<AnalysisSnapshot> snapshot_;
    PeakPyramid peakLevels_;
    QSet<int> selectedBeatIndices_;
    double verticalGain_ = 1;
    double waveformNormalizationGain_ = 1;
    std::optional<QList<double>> liveRecordingPeaks_;
    bool showsBeats_ = true;
    bool showsTempo_ = true;
    bool locksBeatGrid_ = false;
    bool isAnalyzing_ = false;
    double analysisProgress_ = 0;
    double analysisMessageRevealStart_ = 0;
    QString analysisMessage_ = QStringLiteral("Analyzing…");
    QString emptyPrompt_ = QStringLiteral("DROP AUDIO OR VIDEO");
    QPointer<QWidget> placeholderAlignmentView_;
    bool normalizesWaveform_ = false;

    // Gesture state (WaveformView+Input.cpp).
    DragTarget dragTarget_;
    QPointF dragOrigin_;
    double dragViewStart_ = 0;
    std::optional<EditState> editBeforeDrag_;
    QList<double> beatsBeforeDrag_;
    bool isRippleDrag_ = false;

    // Tapping state (WaveformView+TapTempo.cpp); all empty when not tapping.
    taptempo::TappedGrid tappedGrid_;

    double cursorPulseStart_ = 0;
    QTimer *cursorTimer_ = nullptr;
    // What the timer last asked to be painted: the edit cursor's strip and its
    // pulse in the 8 bits a colour keeps.
    QRect tickedCursorRect_;
    int tickedPulseLevel_ = -1;
    std::function<double()> clock_;

    quint64 snapshotGeneration_ = 0;
    QImage waveformLayer_;
    std::optional<WaveformLayerInputs> waveformLayerDrawnFrom_;
    QImage staticLayers_;
    std::optional<StaticLayerInputs> staticLayersDrawnFrom_;
};
