#include "ads/privacy_policy.h"

#include "ads/saved_value.h"
#include "platform/app/app_services.h"
#include "platform/ui/canvas.h"
#include "state/global_values.h"
#include "state/saved_keys.h"

namespace VelmarPkg {

namespace SavedKeys = VelmarGame::SavedKeys;

void PrivacyPolicy::reflect(velmar::TypeBuilder<PrivacyPolicy>& t) {
    t.field("panelCanvas", &PrivacyPolicy::panelCanvas);
    t.control("Accept", &PrivacyPolicy::Accept);
    t.control("PP", &PrivacyPolicy::PP);
}

void PrivacyPolicy::start() {
    showPanel(savedValue(SavedKeys::PPAccept) != 1);
}

void PrivacyPolicy::Accept() {
    saveValue(SavedKeys::PPAccept, 1);
    showPanel(false);
}

void PrivacyPolicy::PP() {
    velmar::services().openURL(VelmarGame::GlobalValues::ppLink);
    showPanel(false);
}

void PrivacyPolicy::showPanel(bool shown) {
    if (velmar::Canvas* canvas = panelCanvas.get()) canvas->setEnabled(shown);
}

}  // namespace VelmarPkg
