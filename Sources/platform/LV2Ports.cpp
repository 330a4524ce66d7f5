/*
 * Turns lilv's description of a plug-in's ports into plain LV2PortInfo records that can be used
 * without further lilv calls. The result is in port order, so a record's position equals its
 * index, which callers rely on.
 */
#include "platform/LV2Ports.h"

#include "platform/LV2World.h"

#include <cmath>

std::vector<LV2PortInfo> readPorts(LV2World &world, const LilvPlugin *plugin)
{
    const LV2World::Nodes &n = world.nodes();
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    std::vector<float> minimum(count), maximum(count), defaults(count);
    // lilv fills all three arrays in one call and writes NaN where the plug-in states no value.
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());

    std::vector<LV2PortInfo> ports;
    ports.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const LilvPort *port = lilv_plugin_get_port_by_index(plugin, i);
        LV2PortInfo info;
        info.index = i;
        info.symbol = QString::fromUtf8(lilv_node_as_string(lilv_port_get_symbol(plugin, port)));
        // Unlike the symbol, which belongs to the plug-in, the name node is the caller's to free.
        // A port without a name shows its symbol instead.
        LilvNode *name = lilv_port_get_name(plugin, port);
        info.name = name ? QString::fromUtf8(lilv_node_as_string(name)) : info.symbol;
        lilv_node_free(name);
        info.isInput = lilv_port_is_a(plugin, port, n.inputPort);
        // The first matching class decides the kind; a port matching none of the four stays
        // Unknown.
        if (lilv_port_is_a(plugin, port, n.audioPort))
            info.kind = LV2PortInfo::Kind::Audio;
        else if (lilv_port_is_a(plugin, port, n.controlPort))
            info.kind = LV2PortInfo::Kind::Control;
        else if (lilv_port_is_a(plugin, port, n.atomPort))
            info.kind = LV2PortInfo::Kind::Atom;
        else if (lilv_port_is_a(plugin, port, n.cvPort))
            info.kind = LV2PortInfo::Kind::CV;
        info.takesMIDI = info.isInput && info.kind == LV2PortInfo::Kind::Atom
                         && lilv_port_supports_event(plugin, port, n.midiEvent);
        info.reportsLatency = !info.isInput && info.kind == LV2PortInfo::Kind::Control
                              && (lilv_port_has_property(plugin, port, n.reportsLatency)
                                  || lilv_port_has_property(plugin, port, n.latencyDesignation));
        // Latency may be declared by a designation as well as by a port property, so both are
        // looked at; inputs are left out either way.
        LilvNode *designation = lilv_port_get(plugin, port, n.designation);
        if (designation && lilv_node_equals(designation, n.latencyDesignation) && !info.isInput)
            info.reportsLatency = true;
        lilv_node_free(designation);
        info.isToggle = lilv_port_has_property(plugin, port, n.toggled);
        info.isInteger = lilv_port_has_property(plugin, port, n.integer);
        info.isOptional = lilv_port_has_property(plugin, port, n.connectionOptional);
        // Missing limits become 0 and 1. The minimum is settled first because it stands in for a
        // missing default: minimum 20 with no default starts at 20.
        info.minimum = std::isnan(minimum[i]) ? 0.0f : minimum[i];
        info.maximum = std::isnan(maximum[i]) ? 1.0f : maximum[i];
        info.defaultValue = std::isnan(defaults[i]) ? info.minimum : defaults[i];
        ports.push_back(info);
    }
    return ports;
}
