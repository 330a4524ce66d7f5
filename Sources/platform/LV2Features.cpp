/*
 * Builds the option and feature lists an LV2 plug-in receives from its host, and checks a
 * plug-in's required features against the supported ones. The constructor points options_ at
 * member values, features_ at options_, and pointers_ at features_. The lists therefore point into
 * the object itself, which has to stay at its address for as long as a plug-in uses them.
 */
#include "platform/LV2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace {

// Features that need nothing from the host beyond what it always does: it
// never connects ports in place, renders bounded blocks, and runs live.
constexpr const char *providedFeatures[] = {
    LV2_URID__map,           LV2_URID__unmap,       LV2_OPTIONS__options,    LV2_BUF_SIZE__boundedBlockLength,
    LV2_WORKER__schedule,    LV2_CORE__isLive,      LV2_CORE__hardRTCapable, LV2_CORE__inPlaceBroken,
};

} // namespace

LV2Features::LV2Features(URIDMap &urids, double sampleRate, std::uint32_t maximumBlock, std::uint32_t sequenceSize,
                         LV2_Worker_Schedule *workerSchedule)
    : sampleRate_(static_cast<float>(sampleRate))
    , maximumBlock_(static_cast<std::int32_t>(maximumBlock))
    , nominalBlock_(static_cast<std::int32_t>(maximumBlock))
    , sequenceSize_(static_cast<std::int32_t>(sequenceSize))
{
    const LV2_URID intType = urids.map(LV2_ATOM__Int);
    const LV2_URID floatType = urids.map(LV2_ATOM__Float);
    auto option = [](LV2_URID key, LV2_URID type, const void *value, uint32_t size) {
        return LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, key, size, type, value};
    };
    // Each option holds the address of its value, so the values are members and not locals of the
    // constructor. Their 32-bit types match the declared Int and Float, which is why the sample
    // rate is stored as float. The last entry, with key 0 and no value, ends the list.
    options_ = {option(urids.map(LV2_PARAMETERS__sampleRate), floatType, &sampleRate_, sizeof(float)),
                option(urids.map(LV2_BUF_SIZE__minBlockLength), intType, &minimumBlock_, sizeof(std::int32_t)),
                option(urids.map(LV2_BUF_SIZE__maxBlockLength), intType, &maximumBlock_, sizeof(std::int32_t)),
                option(urids.map(LV2_BUF_SIZE__nominalBlockLength), intType, &nominalBlock_, sizeof(std::int32_t)),
                option(urids.map(LV2_BUF_SIZE__sequenceSize), intType, &sequenceSize_, sizeof(std::int32_t)),
                LV2_Options_Option{LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    // The map, unmap and worker entries carry pointers from outside, so what these point to must
    // live as long as the features are in use. Entries with null data say all they have to by
    // being present.
    features_ = {LV2_Feature{LV2_URID__map, urids.mapFeature()},
                 LV2_Feature{LV2_URID__unmap, urids.unmapFeature()},
                 LV2_Feature{LV2_OPTIONS__options, options_.data()},
                 LV2_Feature{LV2_BUF_SIZE__boundedBlockLength, nullptr},
                 LV2_Feature{LV2_WORKER__schedule, workerSchedule},
                 LV2_Feature{LV2_CORE__isLive, nullptr}};
    for (std::size_t i = 0; i < features_.size(); ++i)
        pointers_[i] = &features_[i];
    // LV2 feature lists end with a null pointer, so pointers_ needs one slot more than features_.
    pointers_.back() = nullptr;
}

// An empty result means that each required feature is in providedFeatures; otherwise it is the URI
// of the first one that is not.
std::optional<QString> LV2Features::firstMissingFeature(const LilvPlugin *plugin)
{
    LilvNodes *required = lilv_plugin_get_required_features(plugin);
    std::optional<QString> missing;
    LILV_FOREACH (nodes, i, required) {
        const char *uri = lilv_node_as_uri(lilv_nodes_get(required, i));
        bool provided = false;
        for (const char *feature : providedFeatures)
            provided = provided || std::strcmp(uri, feature) == 0;
        if (!provided) {
            // Copied now, because `uri` points into nodes that are freed below.
            missing = QString::fromUtf8(uri);
            // Leaves the loop instead of returning, so that the node list is freed on this path
            // too.
            break;
        }
    }
    lilv_nodes_free(required);
    return missing;
}
