/*
 * Converts an instrument's state to Turtle text and back through lilv. lilv reads and writes
 * control values by calling portValue and setPortValue, which reach the instrument by port symbol,
 * while the plug-in's own data passes through its state interface. Both directions hold the
 * world's lock throughout.
 */
#include "platform/LV2State.h"

#include "platform/LV2Instrument.h"
#include "platform/LV2World.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <cstdlib>

namespace {

constexpr char stateURI[] = "urn:scoreloom:instrument-state";

// Passed to both callbacks as user data. The value field gives portValue somewhere to store its
// result after it returns, and each call overwrites the last.
struct PortValueContext {
    LV2Instrument *instrument;
    LV2_URID floatType;
    float value = 0;
};

const void *portValue(const char *symbol, void *user, uint32_t *size, uint32_t *type)
{
    auto *context = static_cast<PortValueContext *>(user);
    const std::optional<std::uint32_t> port = context->instrument->portWithSymbol(QString::fromUtf8(symbol));
    const auto &ports = context->instrument->ports();
    // Returning null with size and type zero tells lilv there is no value for this symbol.
    if (!port || ports[*port].kind != LV2PortInfo::Kind::Control || !ports[*port].isInput) {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    context->value = context->instrument->controlValue(*port);
    *size = sizeof(float);
    *type = context->floatType;
    return &context->value;
}

void setPortValue(const char *symbol, void *user, const void *value, uint32_t size, uint32_t type)
{
    auto *context = static_cast<PortValueContext *>(user);
    const std::optional<std::uint32_t> port = context->instrument->portWithSymbol(QString::fromUtf8(symbol));
    // Only a single float is accepted; other types and unknown symbols are skipped, so the
    // remaining ports still get their values.
    if (port && type == context->floatType && size == sizeof(float))
        context->instrument->setControlValue(*port, *static_cast<const float *>(value));
}

} // namespace

QByteArray LV2State::save(LV2Instrument &instrument)
{
    LV2World &world = LV2World::shared();
    std::lock_guard guard(world.lock());
    URIDMap &urids = world.urids();
    PortValueContext context{&instrument, urids.map(LV2_ATOM__Float)};
    // The four nulls are directories for files belonging to the state; none is given.
    LilvState *state = lilv_state_new_from_instance(instrument.plugin(), instrument.instance(), urids.mapFeature(),
                                                    nullptr, nullptr, nullptr, nullptr, &portValue, &context,
                                                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, instrument.features());
    if (!state)
        return {};
    char *text = lilv_state_to_string(world.world(), urids.mapFeature(), urids.unmapFeature(), state, stateURI,
                                      nullptr);
    // The text is copied before it is freed. An empty result means that saving failed.
    QByteArray result(text ? text : "");
    std::free(text);
    lilv_state_free(state);
    return result;
}

std::optional<PlatformError> LV2State::restore(LV2Instrument &instrument, const QByteArray &text)
{
    LV2World &world = LV2World::shared();
    std::lock_guard guard(world.lock());
    URIDMap &urids = world.urids();
    LilvState *state = lilv_state_new_from_string(world.world(), urids.mapFeature(), text.constData());
    const PlatformError invalid{LV2Instrument::errorDomain, LV2Instrument::InvalidState,
                                QStringLiteral("The saved state does not belong to “%1”.").arg(instrument.name())};
    if (!state)
        return invalid;
    const LilvNode *plugin = lilv_state_get_plugin_uri(state);
    // The state names the plug-in it was made for, and a mismatch is refused before anything in
    // the instance changes. The URI node belongs to the state, so it is compared before the state
    // is freed.
    if (!plugin || instrument.uri() != QString::fromUtf8(lilv_node_as_uri(plugin))) {
        lilv_state_free(state);
        return invalid;
    }
    PortValueContext context{&instrument, urids.map(LV2_ATOM__Float)};
    // Control values go through setControlValue and so reach the plug-in at its next run.
    lilv_state_restore(state, instrument.instance(), &setPortValue, &context, 0, instrument.features());
    lilv_state_free(state);
    return std::nullopt;
}
