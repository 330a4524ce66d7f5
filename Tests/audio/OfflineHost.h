#pragma once

#include "audio/AUInstrumentHost.h"
#include "audio/InstrumentCatalogue.h"
#include "platform/HostTime.h"
#include "platform/LV2Instrument.h"
#include "platform/OfflineAudioBackend.h"

#include <QTest>
#include <cmath>
#include <vector>

// An instrument host on the offline backend, with the test bundles on
// LV2_PATH, and helpers to load an instrument and collect rendered frames.
struct OfflineHost {
    static constexpr char impulseURI[] = "urn:scoreloom:test:impulse";
    static constexpr char pianoURI[] = "http://drobilla.net/plugins/mda/Piano";

    static void useTestBundles() { qputenv("LV2_PATH", SCORELOOM_TEST_LV2_PATH); }

    static std::optional<InstrumentComponent> find(const QString &uri)
    {
        for (const InstrumentComponent &component : AUInstrumentHost::availableComponents()) {
            if (component.uri == uri)
                return component;
        }
        return std::nullopt;
    }

    OfflineHost(double rate, std::uint32_t period)
        : backend(new OfflineAudioBackend(rate, period))
        , host(std::unique_ptr<AudioBackend>(backend))
    {
    }

    // Loads and waits for the completion; the result's error message, if any.
    QString load(const QString &uri, std::optional<AUInstrumentHost::FullState> state = std::nullopt)
    {
        const std::optional<InstrumentComponent> component = find(uri);
        if (!component)
            return QStringLiteral("not installed: ") + uri;
        std::optional<AUInstrumentHost::LoadResult> result;
        host.load(*component, state, [&](AUInstrumentHost::LoadResult r) { result = std::move(r); });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return QStringLiteral("load timed out");
        if (const auto *error = std::get_if<ScoreloomError>(&*result))
            return error->message;
        return {};
    }

    // Renders `periods` periods and appends their left channel to `left`.
    void render(int periods)
    {
        for (int i = 0; i < periods; ++i) {
            const float *frames = backend->renderPeriod();
            for (std::uint32_t f = 0; f < backend->periodFrames(); ++f)
                left.push_back(frames ? frames[2 * f] : 0.0f);
        }
    }

    std::int64_t framesRendered() const { return backend->periodsRendered() * backend->periodFrames(); }

    // Frames of `left` (from the last start) holding a sample above the threshold.
    std::vector<std::int64_t> impulses(float threshold = 0.001f) const
    {
        std::vector<std::int64_t> found;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (std::fabs(left[i]) > threshold)
                found.push_back(static_cast<std::int64_t>(i));
        }
        return found;
    }

    LV2Instrument *instrument() { return dynamic_cast<LV2Instrument *>(host.engine().graph().instrument()); }

    float controlOutput(const QString &symbol)
    {
        LV2Instrument *unit = instrument();
        const std::optional<std::uint32_t> port = unit ? unit->portWithSymbol(symbol) : std::nullopt;
        return port ? unit->outputControlValue(*port) : -1;
    }

    OfflineAudioBackend *backend;
    AUInstrumentHost host;
    std::vector<float> left;
};
