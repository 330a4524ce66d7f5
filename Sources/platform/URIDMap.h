#pragma once

#include <lv2/urid/urid.h>

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

// The URID map and unmap features, shared by every plug-in instance. Safe to
// call from any thread (plug-ins map in instantiate, state and worker calls).
class URIDMap {
public:
    URIDMap();
    URIDMap(const URIDMap &) = delete;
    URIDMap &operator=(const URIDMap &) = delete;

    LV2_URID map(const char *uri);
    const char *unmap(LV2_URID urid);

    LV2_URID_Map *mapFeature() { return &map_; }
    LV2_URID_Unmap *unmapFeature() { return &unmap_; }

private:
    std::mutex lock_;
    std::unordered_map<std::string, LV2_URID> ids_;
    std::deque<std::string> uris_; // index = URID - 1; deque keeps c_str() stable
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};
