// AdEventHub: the handlers an ad network SDK reports to, per format and kind of event,
// and the initialisation handlers. Handlers are added from the main thread while the
// SDK's thread (or several) fires events, so both sides take a lock; a handler runs
// outside it, on the firing thread, and may add handlers itself.
#pragma once

#include <mutex>
#include <vector>

#include "platform/ads_sdk/ad_network.h"

namespace velmar::ads {

class AdEventHub {
public:
    void add(AdFormat format, AdEventKind kind, AdEventHandler handler);
    void addInitialized(AdInitializedHandler handler);

    // Calls the handlers of the event's format and kind, in the order they were added,
    // on the calling thread; returns how many there were.
    std::size_t fire(const AdEvent& event) const;
    std::size_t fireInitialized(const AdSdkConfiguration& configuration) const;

    std::size_t handlerCount(AdFormat format, AdEventKind kind) const;

private:
    struct Entry {
        AdFormat format;
        AdEventKind kind;
        AdEventHandler handler;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> handlers_;
    std::vector<AdInitializedHandler> initialized_;
};

}  // namespace velmar::ads
