// The metronome: the click buffers, its output and the on/off command.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/ToolButton.h"
#include "audio/AUInstrumentHost.h"
#include "audio/MetronomeClick.h"
#include "platform/PCMResampler.h"

bool SCORELOOMAppDelegate::prepareMetronomeBuffers()
{
    if (!metronomeBeatBuffer) {
        metronomeBeatBuffer = MetronomeClick::makeMetronomeBuffer(MetronomeClick::beatFrequency, false);
        metronomeDownbeatBuffer = MetronomeClick::makeMetronomeBuffer(MetronomeClick::downbeatFrequency, true);
    }
    return metronomeBeatBuffer && metronomeDownbeatBuffer;
}

// The click's output is the engine's click player: it starts with the engine.
bool SCORELOOMAppDelegate::prepareMetronome()
{
    if (!prepareMetronomeBuffers())
        return false;
    AudioEngine &engine = auInstrumentHost().engine();
    if (!engine.isRunning() && engine.start()) {
        status->setStringValue(QStringLiteral("Metronome output could not start"));
        return false;
    }
    return engine.isRunning();
}

// A click resampled to the engine's rate once per rate, so its onset stays
// on its frame.
std::shared_ptr<const PCMBuffer> SCORELOOMAppDelegate::clickAtRate(bool downbeat, double rate)
{
    std::shared_ptr<const PCMBuffer> &kept = resampledClicks_[downbeat ? 1 : 0];
    if (kept && kept->sampleRate == rate)
        return kept;
    const std::shared_ptr<const PCMBuffer> &click = downbeat ? metronomeDownbeatBuffer : metronomeBeatBuffer;
    PCMResampler::Result resampled = PCMResampler::resampled(*click, rate);
    auto *buffer = std::get_if<PCMBuffer>(&resampled);
    kept = buffer ? std::make_shared<const PCMBuffer>(std::move(*buffer)) : nullptr;
    return kept;
}

void SCORELOOMAppDelegate::toggleMetronome(ToolButton *sender)
{
    metronomeEnabled = sender && sender->isChecked();
    if (metronomeButton) {
        metronomeButton->setChecked(metronomeEnabled);
        metronomeButton->activeAppearance = metronomeEnabled;
        metronomeButton->updateSurface();
    }
    const QString enabledText = QStringLiteral("Metronome click enabled");
    const QString disabledText = QStringLiteral("Metronome click disabled");
    if (hasAUInstrumentHost() && auInstrumentHost().isTransportPlaying()) {
        // The clicks of the played range are scheduled; only their level changes.
        auInstrumentHost().clickMixer().setVolume(metronomeEnabled ? metronomeVolume : 0.0f);
        status->setStringValue(metronomeEnabled ? enabledText : disabledText);
    } else if (metronomeEnabled) {
        if (prepareMetronome())
            status->setStringValue(enabledText);
    } else {
        if (hasAUInstrumentHost())
            auInstrumentHost().clickPlayer().stop();
        status->setStringValue(disabledText);
    }
}
