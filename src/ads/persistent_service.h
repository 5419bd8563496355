// The services that live from the first scene across every load (the ad manager, the
// ad-loading overlay, the rate-us dialog, the banner backdrop) keep the first one made:
// it takes the service's static Instance and its object persists; a later scene that
// carries the service again loses its copy's whole object at once.
#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/world.h"

namespace VelmarPkg {

// From the service's creation; true when `self` is the one in charge.
template <class T>
bool keepFirstService(velmar::Handle<T>& instance, T& self) {
    if (instance) {
        self.world().destroy(&self.gameObject());
        return false;
    }
    instance = velmar::Handle<T>(&self);
    self.world().makePersistent(&self.gameObject());
    return true;
}

}  // namespace VelmarPkg
