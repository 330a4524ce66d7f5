// Opening a source: files from the desktop and drops routed by kind, the
// readable check, the converter picker and the conversion that follows; the
// converter choice from the menu and re-analysis.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "documents/OpenedFileRouting.h"
#include "documents/SourceConversionPlan.h"
#include "documents/SourceImportPreparation.h"
#include "pianoroll/PianoRollView.h"
#include "services/ConverterChoice.h"
#include "services/ConverterPickerLauncher.h"
#include "services/DesktopSiteClient.h"
#include "services/EngineClient.h"
#include "services/EngineStopWait.h"

#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QMainWindow>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

namespace {

// Number of busy checks allowed before reanalyze gives up on opening the picker.
constexpr int engineStopAttempts = 50;

// A widget without a parent has not been placed in a window, so it is left untouched.
void hideInWindow(QWidget *view)
{
    if (view && view->parentWidget())
        view->hide();
}

} // namespace

// Must run before any import, converter choice or isOpeningConverterPicker call, since those use
// the launcher and the preparation without a null check. The callbacks set here carry a source
// from download through checking to the converter picker.
void SCORELOOMAppDelegate::createSourceImport()
{
    auto *network = new QNetworkAccessManager(this);
    siteClient_ = new DesktopSiteClient(network, DesktopSiteSettings::fromSettings(QSettings()), {}, this);
    pickerLauncher_ = new ConverterPickerLauncher(catalogOfferFetch(siteClient_), this);
    importPreparation_ = new SourceImportPreparation(probeSourceFile, {}, this);

    importPreparation_->onDownloadStarted = [this](const QUrl &, const QString &text) {
        status->setStringValue(text);
        waveform->setEmptyPrompt(SourceImportPreparation::downloadingPrompt);
    };
    importPreparation_->onDownloadEnded = [this] { waveform->setEmptyPrompt(SourceImportPreparation::emptyPrompt); };
    // A newer source may replace one that is still being fetched; the downloading prompt of the
    // older one must not stay on the waveform.
    importPreparation_->onSuperseded = [this](const QUrl &) {
        waveform->setEmptyPrompt(SourceImportPreparation::emptyPrompt);
    };
    importPreparation_->onFailed = [this](const QUrl &, const SourceImportPreparation::Failure &failure) {
        status->setStringValue(failure.status);
        // The status line is set in every case, but a box needs both a failure that brings an
        // alert and a window to attach it to.
        if (failure.alert && window)
            showImportAlert(failure.alert->message, failure.alert->informativeText);
    };
    // The picker opens just once the source has proved ready. The true marks a newly opened
    // source, so startConversion will reset normalisation. Without a text the status line stays as
    // it is.
    importPreparation_->onReady = [this](const QUrl &url, const std::optional<QString> &text) {
        if (text)
            status->setStringValue(*text);
        presentConverterSelection(url, true);
    };
}

// open returns at once, so the box has to outlive this method. It is therefore allocated on the
// heap and deletes itself when closed.
void SCORELOOMAppDelegate::showImportAlert(const QString &message, const QString &informativeText)
{
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), message, QMessageBox::Ok, window);
    alert->setInformativeText(informativeText);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void SCORELOOMAppDelegate::openFiles(const QList<QUrl> &files)
{
    if (files.isEmpty())
        return;
    // Of several files handed over together, the first is opened and the rest are ignored.
    const QUrl file = files.first();
    if (!window) {
        // Handed over before launching finished: opened once the window exists.
        const QPointer<SCORELOOMAppDelegate> weak(this);
        // The queued call runs openFiles again from the event loop. If the window is still absent
        // by then, the file is queued once more.
        QMetaObject::invokeMethod(this, [weak, file] {
            if (weak)
                weak->openFiles({file});
        }, Qt::QueuedConnection);
        return;
    }
    openFileFromDesktop(file);
}

void SCORELOOMAppDelegate::importDroppedFile(const QUrl &file)
{
    // A drop ends a pending new-project setup, and has to do so before the shared route below
    // handles the file.
    pendingNewProjectSetup = false;
    openFileFromDesktop(file);
}

void SCORELOOMAppDelegate::prepareSourceForImport(const QUrl &file)
{
    importPreparation_->prepare(file);
}

// The current profile is passed as a function, so the picker reads the value at the moment it asks
// and not when it was launched. If the picker closes without a choice, no conversion starts.
void SCORELOOMAppDelegate::presentConverterSelection(const QUrl &source, bool resetsNormalization)
{
    const QPointer<SCORELOOMAppDelegate> weak(this);
    pickerLauncher_->show(
        window, [weak] { return weak ? weak->selectedSourceProfileValue : SourceProfile(SourceProfile::Kind::piano); },
        source.fileName(), [weak, source, resetsNormalization](const std::optional<SourceProfile> &choice) {
            if (weak && choice)
                weak->startConversion(source, *choice, resetsNormalization);
        });
}

// resetsNormalization is true for a newly opened source and false when reanalyze converts the
// loaded one again. It thus also decides whether the old project is forgotten, which happens just
// while the engine is idle.
void SCORELOOMAppDelegate::startConversion(const QUrl &source, const SourceProfile &profile, bool resetsNormalization)
{
    if (resetsNormalization) {
        if (!engine->isBusy())
            forgetProjectForNewSource();
        // An import starts without normalisation; the setting itself stays.
        normalizesWaveform = false;
        waveform->setNormalizesWaveform(false);
    }
    // Stored before the next two calls, because both read the selected profile from this member.
    selectedSourceProfileValue = profile;
    prepareRhythmForSelectedConverter();
    updateInstrumentMenuState();
    status->setStringValue(conversionStartingStatus(profile));
    const bool isEffectiveSource = source == effectiveSourceURL();
    switch (conversionStartFor(profile, resetsNormalization, isEffectiveSource, waveform->snapshot().has_value())) {
    case ConversionStart::directCloudTranscription:
        // Marks the running job as a conversion, which is what lets reanalyze refuse a second one.
        activeAnalysisTranscribes = true;
        beginPitchPreview(source, autoBeatDetectionOn);
        break;
    case ConversionStart::analysis:
        analyze(source, autoBeatDetectionOn, resetsNormalization, true, true);
        break;
    }
}

// Can switch beat detection on but never off: a converter that does not ask for it leaves the
// user's setting alone. The switched-on value is also saved for later imports.
void SCORELOOMAppDelegate::prepareRhythmForSelectedConverter()
{
    if (!switchesOnBeatDetection(selectedSourceProfileValue))
        return;
    autoBeatDetectionOn = true;
    QSettings().setValue(QStringLiteral("autoBeatDetectionOnImport"), true);
}

void SCORELOOMAppDelegate::chooseConverterFromSettings()
{
    const QPointer<SCORELOOMAppDelegate> weak(this);
    pickerLauncher_->show(
        window, [weak] { return weak ? weak->selectedSourceProfileValue : SourceProfile(SourceProfile::Kind::piano); },
        std::nullopt, [weak](const std::optional<SourceProfile> &choice) {
            // Picking the converter that is already selected changes nothing, so it does not
            // trigger another analysis.
            if (!weak || !choice || *choice == weak->selectedSourceProfileValue)
                return;
            weak->selectedSourceProfileValue = *choice;
            weak->sourceProfileChanged();
        });
}

void SCORELOOMAppDelegate::sourceProfileChanged()
{
    prepareRhythmForSelectedConverter();
    updateInstrumentMenuState();
    status->setStringValue(converterChangedStatus(selectedSourceProfileValue));
    const QUrl source = effectiveSourceURL();
    // An offline converter runs at once if a source with a waveform is loaded. For other
    // converters the new choice just updates the menu and status and waits for the next
    // conversion.
    if (isOfflineConverter(selectedSourceProfileValue) && !source.isEmpty() && waveform->snapshot())
        analyze(source, autoBeatDetectionOn, false, true, false);
}

// An idle engine leads straight to the picker. A running conversion is left to finish, while any
// other job, such as waveform loading, is stopped so that the picker can follow.
void SCORELOOMAppDelegate::reanalyze()
{
    const QUrl source = effectiveSourceURL();
    if (source.isEmpty()) {
        status->setStringValue(QStringLiteral("Drop a source before analyzing"));
        return;
    }
    if (!engine->isBusy()) {
        presentConverterSelection(source, false);
        return;
    }
    if (activeAnalysisTranscribes) {
        status->setStringValue(QStringLiteral("A conversion is already running"));
        return;
    }
    cancelAnalysis();
    // Written after cancelAnalysis, which sets its own "Analysis cancelled" text and would
    // otherwise replace this one.
    status->setStringValue(QStringLiteral("Preparing the recorded audio for conversion…"));
    presentConverterWhenEngineStops(source, engineStopAttempts);
}

// Checks repeatedly instead of blocking, so the window stays responsive. The source is the one
// captured at the request, and false keeps its project and normalisation.
void SCORELOOMAppDelegate::presentConverterWhenEngineStops(const QUrl &source, int attempts)
{
    const QPointer<SCORELOOMAppDelegate> weak(this);
    EngineStopWait wait;
    wait.isBusy = [weak] { return weak && weak->engine->isBusy(); };
    wait.onStopped = [weak, source] {
        if (weak)
            weak->presentConverterSelection(source, false);
    };
    wait.onGaveUp = [weak] {
        if (weak)
            weak->status->setStringValue(
                QStringLiteral("The waveform loader did not stop. Please try Analyze / Convert Source again."));
    };
    wait.start(this, attempts);
}

// Stops local and cloud work and restores the view. The engine may still be busy on return, which
// is why callers that start new work wait with EngineStopWait.
void SCORELOOMAppDelegate::cancelAnalysis()
{
    // The ids are dropped before the engine is told to stop, so no job counts as current while it
    // winds down.
    activeAnalysisID.reset();
    activePreviewID.reset();
    activeNormalizationID.reset();
    activeAudioRenderID.reset();
    engine->terminateProcess();
    engine->cancelCloudTask();
    hideInWindow(progress);
    hideInWindow(cancel);
    waveform->setAnalyzing(false);
    status->setStringValue(QStringLiteral("Analysis cancelled"));
    // A cancel can come while a loaded waveform is still faded out. It is then faded in here,
    // together with the piano roll if that has notes, so the loaded source does not stay hidden.
    if (waveform->snapshot() && waveform->axisAlpha() < 1) {
        QList<QWidget *> views{waveform};
        if (!pianoRoll->notes().isEmpty())
            views.append(pianoRoll);
        fadeInPlaced(views);
    }
}

bool SCORELOOMAppDelegate::isOpeningConverterPicker() const
{
    return pickerLauncher_->isOpening();
}
