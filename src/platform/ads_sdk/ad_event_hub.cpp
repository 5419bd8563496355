#include "platform/ads_sdk/ad_event_hub.h"

#include <algorithm>

namespace velmar::ads {

void AdEventHub::add(AdFormat format, AdEventKind kind, AdEventHandler handler) {
    std::lock_guard lock(mutex_);
    handlers_.push_back(Entry{format, kind, std::move(handler)});
}

void AdEventHub::addInitialized(AdInitializedHandler handler) {
    std::lock_guard lock(mutex_);
    initialized_.push_back(std::move(handler));
}

std::size_t AdEventHub::fire(const AdEvent& event) const {
    // A copy of the matching handlers, so none runs under the lock.
    std::vector<AdEventHandler> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : handlers_) {
            if (e.format == event.format && e.kind == event.kind) matching.push_back(e.handler);
        }
    }
    for (const AdEventHandler& handler : matching) handler(event);
    return matching.size();
}

std::size_t AdEventHub::fireInitialized(const AdSdkConfiguration& configuration) const {
    std::vector<AdInitializedHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        handlers = initialized_;
    }
    for (const AdInitializedHandler& handler : handlers) handler(configuration);
    return handlers.size();
}

std::size_t AdEventHub::handlerCount(AdFormat format, AdEventKind kind) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(
        handlers_.begin(), handlers_.end(),
        [&](const Entry& e) { return e.format == format && e.kind == kind; }));
}

}  // namespace velmar::ads
