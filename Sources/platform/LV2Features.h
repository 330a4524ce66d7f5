#pragma once

#include "platform/URIDMap.h"

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/worker/worker.h>

#include <lilv/lilv.h>

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The features and options one instance is given: URID map and unmap, the
// options (sample rate, block lengths, sequence size), a bounded block length
// and the worker's schedule function.
class LV2Features {
public:
    LV2Features(URIDMap &urids, double sampleRate, std::uint32_t maximumBlock, std::uint32_t sequenceSize,
                LV2_Worker_Schedule *workerSchedule);
    LV2Features(const LV2Features &) = delete;
    LV2Features &operator=(const LV2Features &) = delete;

    const LV2_Feature *const *features() const { return pointers_.data(); }

    // The first feature the plug-in requires that this host does not provide.
    static std::optional<QString> firstMissingFeature(const LilvPlugin *plugin);

private:
    float sampleRate_;
    std::int32_t minimumBlock_ = 0;
    std::int32_t maximumBlock_;
    std::int32_t nominalBlock_;
    std::int32_t sequenceSize_;
    std::array<LV2_Options_Option, 6> options_{};
    std::array<LV2_Feature, 6> features_{};
    std::array<const LV2_Feature *, 7> pointers_{};
};
