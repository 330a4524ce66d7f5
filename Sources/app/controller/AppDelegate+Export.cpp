/*
 * Writes the edited notes and pedal events to a MIDI file and then gives access to that file
 * through its folder or by dragging. The export asks for options and a path first, and keeps the
 * chosen settings only once both are accepted. A successful write sets exportedMIDIURL, which the
 * share, reveal, hint and drag actions all depend on. Timing grid and strength are shared with the
 * menus, where integer tags stand for them. Optional callbacks can take the place of the dialogs,
 * the desktop call and the drag itself.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/SettingsValues.h"
#include "app/ToolButton.h"
#include "app/controller/AdjustedSavePath.h"
#include "model/AnalysisSnapshot.h"
#include "model/EditDocument.h"
#include "model/EditedMIDIWriter.h"
#include "model/MIDIExportRange.h"
#include "services/EngineClient.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QFileDialog>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSettings>
#include <cmath>

namespace {

const QString variableTempoKey = QStringLiteral("exportVariableTempo");
const QString steadyBPMKey = QStringLiteral("exportSteadyBPM");

// Menu items and the options dialog carry the grid as a plain integer, with 0 for no quantization.
// gridOfTag is the inverse: no grid gives 0 and back, a grid of 8 gives 8 and back.
int timingTag(const std::optional<int> &grid)
{
    return grid.value_or(0);
}

std::optional<int> gridOfTag(int tag)
{
    return tag == 0 ? std::nullopt : std::optional<int>(tag);
}

// The strength in per cent, or 0 when it is no number or does not fit.
int strengthTag(double strength)
{
    // Rounding matters because 0.29 * 100 comes out just under 29 and a plain cast would give 28.
    // The range is checked before the cast, since converting a NaN or an oversized double to int
    // is undefined.
    const double percent = std::round(strength * 100);
    return std::isfinite(percent) && std::abs(percent) < 1e6 ? static_cast<int>(percent) : 0;
}

// Visits the whole list, so items with other tags lose their check mark. An item without data
// reads as 0 and matches that tag.
void checkItemsTagged(const QList<QPointer<QAction>> &items, int tag)
{
    for (const QPointer<QAction> &item : items) {
        if (item) {
            item->setCheckable(true);
            item->setChecked(item->data().toInt() == tag);
        }
    }
}

// The exported file still there, or empty.
std::optional<QString> exportedFile(const QUrl &url)
{
    // An export that was deleted or moved since counts as no export at all.
    if (url.isEmpty() || !url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile())
        return std::nullopt;
    return url.toLocalFile();
}

} // namespace

// The strength comes in as a percentage, but the grid is read from quantizeGrid, so that field
// must be up to date before the call.
void SCORELOOMAppDelegate::updateQuantizationMenuChecks(int strength)
{
    checkItemsTagged(quantizationMenuItems, timingTag(quantizeGrid));
    checkItemsTagged(strengthMenuItems, strength);
}

// The chosen grid is kept even if the user then cancels the export, and the options dialog opens
// with it selected.
void SCORELOOMAppDelegate::exportWithMode(const QAction *item)
{
    quantizeGrid = gridOfTag(item->data().toInt());
    checkItemsTagged(quantizationMenuItems, item->data().toInt());
    exportMIDI();
}

void SCORELOOMAppDelegate::setQuantizeModeFromMenu(const QAction *item)
{
    quantizeGrid = gridOfTag(item->data().toInt());
    checkItemsTagged(quantizationMenuItems, item->data().toInt());
    status->setStringValue(QStringLiteral("Quantization set to ") + item->text());
}

void SCORELOOMAppDelegate::setQuantizeStrength(const QAction *item)
{
    const int tag = item->data().toInt();
    // The tag is a percentage and the field a fraction: 75 is stored as 0.75.
    quantizeStrength = tag / 100.0;
    checkItemsTagged(strengthMenuItems, tag);
    status->setStringValue(QStringLiteral("Quantization strength set to %1%").arg(tag));
}

// Runs in a fixed order: check the state, ask for options, ask for a path, store the choices,
// trim, write, report. Cancelling either dialog returns before any setting is changed or any file
// is written.
void SCORELOOMAppDelegate::exportMIDI()
{
    const bool busy = engine && engine->isBusy();
    if (sourceURL.isEmpty() || !waveform || !waveform->snapshot() || busy) {
        status->setStringValue(busy ? QStringLiteral("Wait for the current process to finish")
                                    : QStringLiteral("Load audio before exporting MIDI"));
        return;
    }
    const AnalysisSnapshot snapshot = *waveform->snapshot();
    const BeatMapState &beatMap = document().beatMap();
    // Offered as the steady tempo when none has been stored, and used again below if the typed
    // tempo is not a number.
    const double estimate = MIDIExportRange::tempoEstimate(beatMap.beats, beatMap.meterDenominator, snapshot.bpm);

    QSettings settings;
    // With nothing stored yet, variable tempo is on. The tempo goes to the dialog as text with two
    // decimals, so 120 appears as "120.00".
    const MIDIExportOptions initial{
        !settings.contains(variableTempoKey) || SettingsValues::toBool(settings.value(variableTempoKey)),
        QString::asprintf("%.2f", settings.contains(steadyBPMKey) ? settings.value(steadyBPMKey).toDouble() : estimate),
        timingTag(quantizeGrid), strengthTag(quantizeStrength)};
    const std::optional<MIDIExportOptions> options =
        promptMIDIExportOptions ? promptMIDIExportOptions(initial) : runMIDIExportOptionsDialog(window, initial);
    if (!options)
        return;

    const QFileInfo source(sourceURL.toLocalFile());
    // completeBaseName drops only the last suffix, so "song.final.wav" suggests "song.final.mid"
    // in the same folder.
    const QString defaultPath = source.dir().filePath(source.completeBaseName() + QStringLiteral(".mid"));
    const QString chosen = chooseMIDIExportPath
                               ? chooseMIDIExportPath(defaultPath)
                               : QFileDialog::getSaveFileName(window, QStringLiteral("Create MIDI File"), defaultPath);
    if (chosen.isEmpty())
        return;
    // The save dialog only knows the path the user picked. The adjusted one may differ, so it goes
    // through its own check before anything is stored.
    const QString path = MIDIExportRange::midiFilePath(chosen);
    if (!mayWriteAdjustedPath(window, QStringLiteral("Create MIDI File"), chosen, path, confirmMIDIReplace))
        return;

    bool typedNumber = false;
    const double typed = options->steadyBPMText.toDouble(&typedNumber);
    const double steadyBPM = MIDIExportRange::clampedSteadyBPM(typedNumber ? typed : estimate);
    quantizeGrid = gridOfTag(options->timingTag);
    quantizeStrength = options->strengthTag / 100.0;
    updateQuantizationMenuChecks(options->strengthTag);
    settings.setValue(variableTempoKey, options->variableTempo);
    // Stores the clamped number rather than the typed text, so the next export starts from the
    // value used here.
    settings.setValue(steadyBPMKey, steadyBPM);

    const TrimRange range = transcriptionTrimRange();
    // Notes, pedal events and beats are all cut to the same range, which keeps them aligned in the
    // file.
    const QList<MIDIExportNote> notes = MIDIExportRange::notes(document().notes(), range.start, range.end);
    const QList<PedalEvent> pedal = MIDIExportRange::pedalEvents(document().pedalEvents(), range.start, range.end);
    QList<double> beats;
    double bpm = steadyBPM;
    // For a steady tempo the beat list stays empty and the writer gets only the BPM. For a
    // variable one it also gets the trimmed beats, with their mean tempo as BPM, or the steady
    // value if no mean can be worked out.
    if (options->variableTempo) {
        beats = MIDIExportRange::beats(beatMap.beats, range.start, range.end);
        bpm = MIDIExportRange::meanTempo(beats, beatMap.meterDenominator).value_or(steadyBPM);
    }

    status->setStringValue(QStringLiteral("Writing current MIDI edits…"));
    const std::optional<ScoreloomError> error = EditedMIDIWriter::write(
        path, notes, pedal, bpm, beats, beatMap.meterNumerator, beatMap.meterDenominator,
        selectedSourceProfileValue.rawValue() == QStringLiteral("drums"), quantizeGrid, quantizeStrength);
    // The default alert is installed on first use and kept for later exports; a callback set
    // beforehand is left in place.
    if (!showMIDIExportAlert) {
        showMIDIExportAlert = [this](const QString &message, const QString &informativeText, bool offersReveal) {
            if (!window)
                return;
            auto *alert = new QMessageBox(QMessageBox::Information, message, message, QMessageBox::NoButton, window);
            alert->setInformativeText(informativeText);
            // open() returns at once, so the box lives on the heap and deletes itself when closed.
            alert->setAttribute(Qt::WA_DeleteOnClose);
            if (offersReveal) {
                connect(alert->addButton(QStringLiteral("Reveal in Finder"), QMessageBox::AcceptRole),
                        &QPushButton::clicked, this, [this] { revealLastMIDI(); });
                alert->addButton(QStringLiteral("Done"), QMessageBox::RejectRole);
            } else {
                alert->setIcon(QMessageBox::Warning);
                alert->addButton(QMessageBox::Ok);
            }
            alert->open();
        };
    }
    // After a failure exportedMIDIURL keeps its old value, so an earlier export can still be
    // revealed or dragged.
    if (error) {
        status->setStringValue(QStringLiteral("MIDI export failed: ") + error->message);
        showMIDIExportAlert(QStringLiteral("MIDI Export Failed"), error->message, false);
        return;
    }

    exportedMIDIURL = QUrl::fromLocalFile(path);
    if (dragMIDIButton) {
        dragMIDIButton->setEnabled(true);
        dragMIDIButton->show();
        dragMIDIButton->startReadyPulse();
    }
    const QString name = QFileInfo(path).fileName();
    status->setStringValue(QStringLiteral("Exported current edits · %1 notes · %2").arg(notes.size()).arg(name));
    const QString tempoText = options->variableTempo
                                  ? QStringLiteral("Variable tempo from edited beat map")
                                  : QStringLiteral("Steady tempo at %1 BPM").arg(QString::asprintf("%.2f", bpm));
    showMIDIExportAlert(QStringLiteral("MIDI Export Complete"),
                        tempoText + QStringLiteral("\nSaved %1 edited notes to:\n%2").arg(notes.size()).arg(path), true);
}

// Opens the folder just as revealLastMIDI does; only the message for a missing export differs.
void SCORELOOMAppDelegate::shareLastMIDI()
{
    openExportedMIDIFolder(QStringLiteral("Export a MIDI file before sharing"));
}

void SCORELOOMAppDelegate::revealLastMIDI()
{
    openExportedMIDIFolder(QStringLiteral("Export a MIDI file before revealing it in Finder"));
}

void SCORELOOMAppDelegate::openExportedMIDIFolder(const QString &missingText)
{
    const std::optional<QString> file = exportedFile(exportedMIDIURL);
    if (!file) {
        status->setStringValue(missingText);
        return;
    }
    // Opens the folder that holds the file; the file itself is not selected.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(*file).absolutePath());
    openURLInDesktop ? openURLInDesktop(folder) : QDesktopServices::openUrl(folder);
}

void SCORELOOMAppDelegate::showDragMIDIHint()
{
    if (exportedMIDIURL.isEmpty())
        return;
    status->setStringValue(QStringLiteral("Drag this file tile into your DAW · ") + exportedMIDIURL.fileName());
}

// The file is checked again because it may have gone since the export. In that case the button is
// hidden, and the next successful export shows it again.
void SCORELOOMAppDelegate::beginMIDIFileDrag(ToolButton *button)
{
    if (!exportedFile(exportedMIDIURL)) {
        status->setStringValue(QStringLiteral("Export a MIDI file before dragging it into a DAW"));
        button->hide();
        return;
    }
    button->stopReadyPulse();
    auto *data = new QMimeData;
    data->setUrls({exportedMIDIURL});
    QDrag drag(button);
    // The drag takes ownership of the data, so it is not deleted here.
    drag.setMimeData(data);
    drag.setPixmap(makeMIDIDragImage(button->devicePixelRatioF()));
    // The middle of the 60 by 70 image, so the tile is centred under the pointer.
    drag.setHotSpot(QPoint(30, 35));
    status->setStringValue(QStringLiteral("Dragging ") + exportedMIDIURL.fileName());
    runMIDIFileDrag ? runMIDIFileDrag(drag) : static_cast<void>(drag.exec(ToolButton::draggingSourceOperation));
}

QPixmap SCORELOOMAppDelegate::makeMIDIDragImage(double devicePixelRatio)
{
    const QSizeF size(60, 70);
    // The pixmap is sized in device pixels, 120 by 140 at a ratio of 2, while the drawing below
    // keeps to 60 by 70 points.
    QPixmap pixmap((size * devicePixelRatio).toSize());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn with y upwards, as the tile is laid out.
    painter.translate(0, size.height());
    // After the flip the card's top edge at y 65 lands 5 points below the image's top, and larger
    // y values lie higher up.
    painter.scale(1, -1);
    const auto rgba = [](double r, double g, double b, double a) { return QColor::fromRgbF(r, g, b, a); };

    QPainterPath card;
    card.addRoundedRect(QRectF(6, 4, 48, 61), 8, 8);
    // The shadow: black at 0.58, blurred about 6 points, 2 points below.
    for (int step = 6; step >= 1; --step) {
        // Each pass adds a thin layer of black. The strokes narrow from 6 points to 1 and overlap
        // most at the card's edge, so the shadow fades outwards.
        painter.fillPath(card.translated(0, -2), rgba(0, 0, 0, 0.58 / 6));
        painter.strokePath(card.translated(0, -2), QPen(rgba(0, 0, 0, 0.58 / 12), step));
    }
    painter.fillPath(card, rgba(0.18, 0.08, 0.34, 0.96));
    // Runs from the top edge down, so the lighter colour is at the top.
    QLinearGradient gradient(QPointF(0, 65), QPointF(0, 4));
    gradient.setColorAt(0, rgba(0.68, 0.36, 1.0, 0.96));
    gradient.setColorAt(1, rgba(0.30, 0.11, 0.56, 0.98));
    painter.fillPath(card, gradient);
    painter.strokePath(card, QPen(rgba(0.78, 0.60, 1.0, 0.95), 1.2));

    QPainterPath corner;
    // A triangle at the card's upper right, drawn as a folded corner between the top edge at 65
    // and the right edge at 54.
    corner.moveTo(42, 65);
    corner.lineTo(54, 53);
    corner.lineTo(42, 53);
    corner.closeSubpath();
    painter.fillPath(corner, rgba(1, 1, 1, 0.26));
    painter.strokePath(corner, QPen(rgba(1, 1, 1, 0.46), 0.7));

    // Text is drawn upright: back to y downwards, with baselines at 70 − y.
    painter.resetTransform();
    QFont glyphFont;
    glyphFont.setPointSizeF(25);
    glyphFont.setWeight(QFont::DemiBold);
    QFont labelFont(QStringLiteral("monospace"));
    labelFont.setStyleHint(QFont::Monospace);
    labelFont.setPointSizeF(9);
    labelFont.setBold(true);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    // `y` is the distance from the image's bottom to the font's descent line, not to the baseline.
    // For y 28 and a descent of 6 the baseline is at 70 - 28 - 6 = 36, and a text 20 wide starts
    // at x 20.
    const auto drawCentred = [&](const QString &text, const QFont &font, double alpha, double y) {
        painter.setFont(font);
        painter.setPen(rgba(1, 1, 1, alpha));
        const double width = QFontMetricsF(font).horizontalAdvance(text);
        painter.drawText(QPointF(size.width() / 2 - width / 2, size.height() - y - QFontMetricsF(font).descent()), text);
    };
    drawCentred(QStringLiteral("♪"), glyphFont, 0.98, 28);
    drawCentred(QStringLiteral("MIDI"), labelFont, 0.94, 13);
    return pixmap;
}
