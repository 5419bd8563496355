// The ads, rewards and analytics behaviours, registered so scene files can name them.
#pragma once

namespace velmar {
class ComponentRegistry;
}

namespace VelmarPkg {

void registerAdsComponents(velmar::ComponentRegistry& registry);

// Every static of the ads code back as at a launch: no manager, no overlay, no wrapper,
// formats not set up, no grant or init handlers (tests play many launches in a process).
void resetAdsLaunch();

}  // namespace VelmarPkg
