// The diagnostic report about one conversion, and the corrected beat fixture.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationVersion.h"
#include "app/DiagnosticReviewDialog.h"
#include "app/DropWaveformView.h"
#include "documents/BeatFixture.h"
#include "documents/DiagnosticReport.h"
#include "documents/DiagnosticReportPackage.h"
#include "documents/ProjectProfiles.h"
#include "model/AnalysisSnapshot.h"
#include "model/EditDocument.h"
#include "model/MIDIExportRange.h"
#include "model/UUIDText.h"
#include "services/EngineClient.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMainWindow>
#include <QMessageBox>
#include <QSysInfo>

namespace {

// The beats inside the range, shifted to its start, in their stored order.
QList<double> beatsInRange(const QList<double> &beats, double start, double end)
{
    QList<double> shifted;
    for (const double beat : beats) {
        // Both ends belong to the range: beats 1, 2.5 and 4 in the range 2 to 4 become 0.5 and 2.
        if (start <= beat && beat <= end)
            shifted.append(beat - start);
    }
    return shifted;
}

// An application-modal save panel; the chosen path, or empty when cancelled.
QString chooseSavePath(QWidget *parent, const QString &title, const QString &prompt, const QString &defaultPath,
                       const QString &filter)
{
    QFileDialog panel(parent, title, QFileInfo(defaultPath).absolutePath(), filter);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setWindowModality(Qt::ApplicationModal);
    // An empty prompt keeps the platform's own label on the accept button.
    if (!prompt.isEmpty())
        panel.setLabelText(QFileDialog::Accept, prompt);
    panel.selectFile(QFileInfo(defaultPath).fileName());
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return QString();
    return panel.selectedFiles().front();
}

} // namespace

// Runs in stages: check the state, ask for the answers and the place, settle what may be replaced,
// then gather the contents and write. Cancelling any question returns before anything has been
// written and leaves the status as it was.
void SCORELOOMAppDelegate::exportDiagnosticReport()
{
    const QUrl effective = effectiveSourceURL();
    // The effective source goes first; the plain source URL is used only when that is empty.
    const QUrl audio = effective.isEmpty() ? sourceURL : effective;
    const bool busy = engine && engine->isBusy();
    if (audio.isEmpty() || !waveform || !waveform->snapshot() || busy) {
        status->setStringValue(busy ? QStringLiteral("Wait for the current process to finish")
                                    : QStringLiteral("Convert an audio recording before exporting a diagnostic report"));
        return;
    }
    // A conversion that found no notes is refused as well, since only the note list is tested.
    if (generatedDiagnosticNotes.isEmpty()) {
        status->setStringValue(QStringLiteral("Run a conversion first so the original generated MIDI can be preserved"));
        return;
    }
    // A copy, because the dialogs below run an event loop in which the waveform may get another
    // snapshot. The duration and tempo in the report then still belong to the recording checked
    // above.
    const AnalysisSnapshot snapshot = *waveform->snapshot();
    const QString audioPath = audio.toLocalFile();

    // A function set in promptDiagnosticReview answers in place of the dialog. The path, the
    // replace question, the alert and the opening of the folder can be substituted the same way.
    const std::optional<DiagnosticReviewAnswers> answers =
        promptDiagnosticReview ? promptDiagnosticReview() : runDiagnosticReviewDialog(window);
    if (!answers)
        return;

    // Both the folder and the proposed name follow the project once it has a file, and the audio
    // until then.
    const QString namingPath = transcriptionProjectURL.isEmpty() ? audioPath : transcriptionProjectURL.toLocalFile();
    const QString defaultPath =
        QFileInfo(namingPath).dir().filePath(DiagnosticReportPackage::proposedName(namingPath));
    const QString chosen = chooseDiagnosticReportPath
                               ? chooseDiagnosticReportPath(defaultPath)
                               : chooseSavePath(window, QStringLiteral("Export Scoreloom Diagnostic Report"),
                                                QStringLiteral("Export Report"), defaultPath, QString());
    if (chosen.isEmpty())
        return;
    // The package path can differ from the chosen one, so everything below that looks at the disk
    // or writes uses this path.
    const QString packagePath = DiagnosticReportPackage::packagePath(chosen);

    // The default alert is installed once and stays; a function set earlier is kept. This has to
    // happen before `fail` is used, which calls it without testing it.
    if (!showDiagnosticReportAlert) {
        showDiagnosticReportAlert = [this](const ScoreloomError &error) {
            QMessageBox alert(QMessageBox::Warning, QStringLiteral("Could not export diagnostic report"),
                              error.message, QMessageBox::Ok, window);
            alert.setWindowModality(Qt::ApplicationModal);
            alert.exec();
        };
    }
    const auto fail = [this](const ScoreloomError &error) {
        status->setStringValue(QStringLiteral("Could not export diagnostic report · ") + error.message);
        showDiagnosticReportAlert(error);
    };
    // Replacing the package removes it whole: never with the audio inside it,
    // and only after asking when the panel confirmed another name.
    const QFileInfo existing(packagePath);
    // exists() follows links and is false for a link whose target is gone, though the link still
    // occupies the name. The second test covers that case.
    if (existing.exists() || existing.isSymLink()) {
        // Tested before the replace question, and whether or not the audio is to be included:
        // replacing would delete the recording itself.
        if (DiagnosticReportPackage::liesInside(audioPath, packagePath)) {
            fail({QString::fromLatin1(DiagnosticReportPackage::errorDomain), 5,
                  QStringLiteral("The report's audio lies inside “%1”, which the report would replace.")
                      .arg(existing.fileName())});
            return;
        }
        if (packagePath != chosen) {
            const bool replace = confirmDiagnosticReportReplace
                                     ? confirmDiagnosticReportReplace(packagePath)
                                     : QMessageBox::question(window, QStringLiteral("Export Scoreloom Diagnostic Report"),
                                                             QStringLiteral("“%1” already exists. Do you want to replace it?")
                                                                 .arg(existing.fileName()))
                                           == QMessageBox::Yes;
            if (!replace)
                return;
        }
    }

    const TrimRange range = transcriptionTrimRange();
    // From here to the write the document is read through references. No dialog may be put in
    // between, as an edit made while it runs could change the lists under them.
    const BeatMapState &beatMap = document().beatMap();
    const QList<double> beats = beatsInRange(beatMap.beats, range.start, range.end);
    // The estimate works on the beats inside the range only, so it can differ from the tempo of
    // the whole recording.
    const double bpm = MIDIExportRange::tempoEstimate(beats, beatMap.meterDenominator, snapshot.bpm);
    const QList<MIDINotePreview> &currentNotes = document().notes();

    DiagnosticReport::Input input;
    input.reportID = newUUIDString();
    input.createdAt = QDateTime::currentDateTimeUtc();
    // The date of the conversion, kept apart from the report's own creation time just above.
    input.conversionCreatedAt = generatedDiagnosticDate;
    const ApplicationVersion version = configuredApplicationVersion();
    input.applicationVersion = version.shortVersion;
    input.applicationBuild = version.build;
    input.systemVersion = QSysInfo::prettyProductName();
    input.architecture = QSysInfo::currentCpuArchitecture();
    input.profileTitle = selectedSourceProfileValue.title();
    input.profileRawValue = selectedSourceProfileValue.rawValue();
    input.modelIdentifier = ProjectProfiles::instrumentModelIdentifier(selectedSourceProfileValue);
    input.duration = snapshot.duration;
    input.rangeStart = range.start;
    input.rangeEnd = range.end;
    input.bpm = bpm;
    input.meterNumerator = beatMap.meterNumerator;
    input.meterDenominator = beatMap.meterDenominator;
    input.beatCount = static_cast<int>(beats.size());
    input.barCount = static_cast<int>(beatMap.barStarts.size());
    input.generatedNotes = generatedDiagnosticNotes;
    input.currentNotes = currentNotes;
    input.answers = *answers;
    // Compares the full note lists, from generated to current; the range does not limit it. The
    // MIDI put into the package below is cut to the range.
    const DiagnosticReport::Corrections changes = DiagnosticReport::corrections(generatedDiagnosticNotes, currentNotes);

    DiagnosticReportPackage::Contents contents;
    // The conversion's own notes and pedals go in whatever the answers were, so the report shows
    // the result before any edits. The corrected version is added only on request.
    contents.generated = {MIDIExportRange::notes(generatedDiagnosticNotes, range.start, range.end),
                          MIDIExportRange::pedalEvents(generatedDiagnosticPedals, range.start, range.end)};
    if (answers->includesCorrectedMIDI)
        contents.corrected = DiagnosticReportPackage::MIDIVersion{
            MIDIExportRange::notes(currentNotes, range.start, range.end),
            MIDIExportRange::pedalEvents(document().pedalEvents(), range.start, range.end)};
    contents.bpm = bpm;
    // The writer's tempo map needs rising beats: closer ones are merged.
    contents.beatTimes = MIDIExportRange::beats(beatMap.beats, range.start, range.end);
    contents.meterNumerator = beatMap.meterNumerator;
    contents.meterDenominator = beatMap.meterDenominator;
    contents.percussion = selectedSourceProfileValue.rawValue() == QStringLiteral("drums");
    // Without consent the path stays unset.
    if (answers->includesSourceAudio)
        contents.sourceAudioPath = audioPath;
    // The technical report and the review text are made from the same input and corrections, so
    // their figures agree.
    contents.technicalReport =
        QJsonDocument(DiagnosticReport::technicalReport(input, changes)).toJson(QJsonDocument::Indented);
    contents.review = DiagnosticReport::reviewText(input, changes);

    // An empty result means success. The status claims an export only after the write has returned
    // one.
    if (const std::optional<ScoreloomError> error = DiagnosticReportPackage::write(packagePath, contents)) {
        fail(*error);
        return;
    }
    status->setStringValue(QStringLiteral("Diagnostic report exported · ") + QFileInfo(packagePath).fileName());
    // The folder that holds the package is opened, not the package itself.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(packagePath).absolutePath());
    openURLInDesktop ? openURLInDesktop(folder) : QDesktopServices::openUrl(folder);
}

// Unlike the report, the fixture keeps the beats unshifted and complete and stores the trim bounds
// beside them.
void SCORELOOMAppDelegate::saveFixture()
{
    if (sourceURL.isEmpty() || !waveform || !waveform->snapshot() || document().beatMap().beats.isEmpty()) {
        status->setStringValue(QStringLiteral("Load and correct a beat map before saving a fixture"));
        return;
    }
    const QString sourcePath = sourceURL.toLocalFile();
    const QString defaultPath = QFileInfo(sourcePath).dir().filePath(BeatFixture::proposedName(sourcePath));
    const QString path = chooseBeatFixturePath
                             ? chooseBeatFixturePath(defaultPath)
                             : chooseSavePath(window, QStringLiteral("Save Corrected Beat Fixture"), QString(),
                                              defaultPath, QStringLiteral("JSON (*.json)"));
    if (path.isEmpty())
        return;

    // Fetched after the save panel has closed, so that it reads the beat map as it is now and no
    // reference is held while the panel's event loop runs.
    const BeatMapState &beatMap = document().beatMap();
    // Filled by position, so the order must match the struct's fields. Swapping the two meter
    // numbers or the two trim times would still compile.
    const BeatFixture::Contents contents{sourcePath,        beatMap.meterNumerator, beatMap.meterDenominator,
                                         beatMap.trimStart, beatMap.trimEnd,        beatMap.beats,
                                         beatMap.barStarts};
    // Here a value means failure: it is the reason, shown in the status line without an alert.
    if (const std::optional<QString> reason = BeatFixture::write(path, contents)) {
        status->setStringValue(QStringLiteral("Could not save fixture: ") + *reason);
        return;
    }
    status->setStringValue(QStringLiteral("Saved corrected beat fixture: ") + QFileInfo(path).fileName());
}
