/*
 * Owns the lilv world and answers which installed plug-ins count as instruments. The constructor
 * loads all plug-in data and creates the URI nodes once, so that later port and class queries can
 * reuse them. Callers share this state through one mutex, which instruments takes itself but
 * plugin leaves to its caller.
 */
#include "platform/LV2World.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/port-props/port-props.h>

namespace {

// Takes ownership of the node and frees it, so it suits only lilv getters that return a new node.
// Null gives an empty string.
QString text(LilvNode *node)
{
    QString value = node ? QString::fromUtf8(lilv_node_as_string(node)) : QString();
    lilv_node_free(node);
    return value;
}

} // namespace

LV2World &LV2World::shared()
{
    // C++ makes this initialization thread-safe: simultaneous first callers wait until loading is
    // done.
    static LV2World world;
    return world;
}

LV2World::LV2World()
    : world_(lilv_world_new())
{
    lilv_world_load_all(world_);
    auto uri = [this](const char *value) { return lilv_new_uri(world_, value); };
    // Filled by position, so the order must match the member order of Nodes; a swap would still
    // compile but make port tests ask for the wrong class.
    nodes_ = {uri(LV2_CORE__InstrumentPlugin), uri(LV2_CORE__AudioPort),      uri(LV2_ATOM__AtomPort),
              uri(LV2_CORE__ControlPort),      uri(LV2_CORE__CVPort),         uri(LV2_CORE__InputPort),
              uri(LV2_CORE__OutputPort),       uri(LV2_MIDI__MidiEvent),      uri(LV2_ATOM__supports),
              uri(LV2_CORE__reportsLatency),   uri(LV2_CORE__latency),        uri(LV2_CORE__toggled),
              uri(LV2_CORE__integer),          uri(LV2_CORE__enumeration),    uri(LV2_CORE__connectionOptional), uri(LV2_CORE__designation)};
}

LV2World::~LV2World()
{
    // Nodes belong to the world, so they are freed before it.
    for (LilvNode *node : {nodes_.instrumentClass, nodes_.audioPort, nodes_.atomPort, nodes_.controlPort,
                           nodes_.cvPort, nodes_.inputPort, nodes_.outputPort, nodes_.midiEvent, nodes_.supports,
                           nodes_.reportsLatency, nodes_.latencyDesignation, nodes_.toggled, nodes_.integer,
                           nodes_.enumeration, nodes_.connectionOptional, nodes_.designation})
        lilv_node_free(node);
    lilv_world_free(world_);
}

bool LV2World::isInstrument(const LilvPlugin *plugin) const
{
    const LilvNode *classURI = lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin));
    // Only the exact instrument class matches here; a plug-in of another class, even a derived
    // one, goes on to the port test.
    if (lilv_node_equals(classURI, nodes_.instrumentClass))
        return true;
    bool midiInput = false;
    bool audioOutput = false;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports(plugin); ++i) {
        const LilvPort *port = lilv_plugin_get_port_by_index(plugin, i);
        if (lilv_port_is_a(plugin, port, nodes_.outputPort) && lilv_port_is_a(plugin, port, nodes_.audioPort))
            audioOutput = true;
        if (lilv_port_is_a(plugin, port, nodes_.inputPort) && lilv_port_is_a(plugin, port, nodes_.atomPort)
            && lilv_port_supports_event(plugin, port, nodes_.midiEvent))
            midiInput = true;
    }
    // The two conditions are met by different ports, so they are gathered over the whole loop.
    return midiInput && audioOutput;
}

QList<InstrumentComponent> LV2World::instruments()
{
    // The mutex is not recursive, so calling this with lock() already held would deadlock.
    std::lock_guard guard(lock_);
    QList<InstrumentComponent> list;
    const LilvPlugins *plugins = lilv_world_get_all_plugins(world_);
    LILV_FOREACH (plugins, i, plugins) {
        const LilvPlugin *plugin = lilv_plugins_get(plugins, i);
        if (!isInstrument(plugin))
            continue;
        const QString uri = QString::fromUtf8(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
        const QString name = text(lilv_plugin_get_name(plugin));
        QString maker = text(lilv_plugin_get_author_name(plugin));
        // Without an author name, the project name is shown as maker; if that is missing too, it
        // stays empty.
        if (maker.isEmpty())
            maker = text(lilv_plugin_get_project(plugin));
        list.append(InstrumentComponent::fromURI(uri, name, maker));
    }
    return list;
}

const LilvPlugin *LV2World::plugin(const QString &uri)
{
    LilvNode *node = lilv_new_uri(world_, uri.toUtf8().constData());
    const LilvPlugin *found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    // The node serves only for the search. The plug-in found belongs to the world, so callers must
    // not free it and may keep the pointer while the world lives.
    lilv_node_free(node);
    return found;
}
