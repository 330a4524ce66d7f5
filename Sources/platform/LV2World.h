#pragma once

#include "platform/InstrumentComponent.h"
#include "platform/URIDMap.h"

#include <lilv/lilv.h>

#include <QList>
#include <mutex>

// The process's one lilv world, loaded from LV2_PATH (or the default
// folders) the first time it is used, and the instrument list read from it.
// lilv is not thread-safe: every use of the world holds lock().
class LV2World {
public:
    static LV2World &shared();

    std::mutex &lock() { return lock_; }
    LilvWorld *world() { return world_; }
    URIDMap &urids() { return urids_; }

    // Plug-ins of class lv2:InstrumentPlugin, and any other plug-in with an
    // atom input that takes MIDI events and an audio output.
    QList<InstrumentComponent> instruments();

    // Caller holds lock(). Null when no plug-in has that URI.
    const LilvPlugin *plugin(const QString &uri);

    struct Nodes {
        LilvNode *instrumentClass, *audioPort, *atomPort, *controlPort, *cvPort, *inputPort, *outputPort, *midiEvent,
            *supports, *reportsLatency, *latencyDesignation, *toggled, *integer, *enumeration, *connectionOptional, *designation;
    };
    const Nodes &nodes() const { return nodes_; }

private:
    LV2World();
    ~LV2World();
    bool isInstrument(const LilvPlugin *plugin) const;

    std::mutex lock_;
    LilvWorld *world_;
    URIDMap urids_;
    Nodes nodes_{};
};
