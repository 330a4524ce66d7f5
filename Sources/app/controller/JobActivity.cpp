/*
 * Puts a job's start, progress and end on screen and judges whether its output file can be used.
 * The three display functions keep the status line, the progress row and the waveform overlay in
 * step; outputRefusal touches no view and only compares its arguments.
 */
#include "app/controller/JobActivity.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/controller/ControllerWidgets.h"
#include "model/NumericConversion.h"

#include <QDir>
#include <QProgressBar>
#include <QPushButton>

namespace JobActivity {

void started(SCORELOOMAppDelegate &controller, double percent, const QString &text)
{
    controller.status->setStringValue(text);
    controller.waveform->setAnalyzing(true);
    controller.waveform->setAnalysisProgress(percent);
    controller.waveform->setAnalysisMessage(text);
    // The bar takes whole numbers, so the percentage is rounded and held within 0 to 100.
    controller.progress->setValue(static_cast<int>(numeric::roundClamped(percent, 0, 100)));
    setPlacedViewVisible(controller.progress, true);
    setPlacedViewVisible(controller.cancel, true);
}

void progressed(SCORELOOMAppDelegate &controller, double percent, const QString &message)
{
    // Limited once for bar and overlay: 104 shows as 100 on both.
    const double value = numeric::limitBetween(percent, 0, 100);
    controller.progress->setValue(static_cast<int>(numeric::roundClamped(value, 0, 100)));
    controller.status->setStringValue(message);
    controller.waveform->setAnalysisProgress(value);
    controller.waveform->setAnalysisMessage(controller.status->stringValue());
}

void ended(SCORELOOMAppDelegate &controller)
{
    setPlacedViewVisible(controller.progress, false);
    setPlacedViewVisible(controller.cancel, false);
    controller.waveform->setAnalyzing(false);
}

std::optional<QString> outputRefusal(const std::optional<ScoreloomError> &error,
                                     const std::optional<QString> &delivered, const QString &requested,
                                     const QString &noFileText, const QString &elsewhereText)
{
    // The job's own error comes first, as it explains a missing file better than the later texts.
    if (error)
        return error->message;
    if (!delivered)
        return noFileText;
    // Cleaned paths are compared as text, so "/a/./b.mid" equals "/a/b.mid"; links are not
    // resolved.
    if (QDir::cleanPath(*delivered) != QDir::cleanPath(requested))
        return elsewhereText;
    return std::nullopt;
}

} // namespace JobActivity
