// MeshRenderer: draws its object's MeshFilter mesh with a shared material while the
// behaviour is enabled and the object active. With no material (or one the library no
// longer has) it draws in plain white.
//
// Scene fields: "material" (a material name of content/materials.json, or null),
// "castShadows" (default true) and "contactShadow" (default false: the soft shadow of
// ambient light that a car body puts on the ground under and around it, drawn where
// the quality level has shadows).
#pragma once

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/handle.h"
#include "platform/render/material.h"

namespace velmar {

class MeshRenderer : public Behaviour {  // registered as "MeshRenderer"
public:
    static void reflect(TypeBuilder<MeshRenderer>& t);

    Material* material() const { return material_.get(); }  // null when none
    void setMaterial(Material* material) { material_ = Handle<Material>(material); }
    bool castShadows() const { return castShadows_; }
    void setCastShadows(bool cast) { castShadows_ = cast; }
    bool contactShadow() const { return contactShadow_; }
    void setContactShadow(bool on) { contactShadow_ = on; }

    void onAttach() override;  // makes sure the world collects frames
    void onDetach() override;  // and lets go of this one

private:
    Handle<Material> material_;
    bool castShadows_ = true;
    bool contactShadow_ = false;
};

}  // namespace velmar
