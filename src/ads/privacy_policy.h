// PrivacyPolicy: the privacy-policy panel. It shows each time its scene starts until the
// player has accepted the policy once; Accept stores that and closes the panel, "Read the
// policy" (PP) opens the document and closes the panel for this visit only.
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"

namespace velmar {
class Canvas;
}

namespace VelmarPkg {

class PrivacyPolicy : public velmar::Behaviour {
public:
    static void reflect(velmar::TypeBuilder<PrivacyPolicy>& t);  // scene field and controls

    velmar::Handle<velmar::Canvas> panelCanvas;  // the panel

    void Accept();  // "PPAccept" 1, the panel closed
    void PP();      // the policy document opened, the panel closed; not accepted

protected:
    void start() override;

private:
    void showPanel(bool shown);
};

}  // namespace VelmarPkg
