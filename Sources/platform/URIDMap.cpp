/*
 * Gives each distinct URI a number that stays fixed for the map's lifetime and turns numbers back
 * into text, with both directions under one lock.
 */
#include "platform/URIDMap.h"

URIDMap::URIDMap()
{
    // The C callbacks find the object through this pointer, so it must not move while plug-ins
    // hold the features.
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle handle, const char *uri) { return static_cast<URIDMap *>(handle)->map(uri); };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        return static_cast<URIDMap *>(handle)->unmap(urid);
    };
}

LV2_URID URIDMap::map(const char *uri)
{
    std::lock_guard lock(lock_);
    const auto found = ids_.find(uri);
    if (found != ids_.end())
        return found->second;
    uris_.emplace_back(uri);
    // Taken after the append, so the first URI gets 1 and 0 stays free as LV2's "no URID".
    const auto id = static_cast<LV2_URID>(uris_.size());
    ids_.emplace(uris_.back(), id);
    return id;
}

const char *URIDMap::unmap(LV2_URID urid)
{
    std::lock_guard lock(lock_);
    if (urid == 0 || urid > uris_.size())
        return nullptr;
    return uris_[urid - 1].c_str();
}
