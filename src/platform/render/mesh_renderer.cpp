// MeshRenderer's fields and its registration with the world's render system.
#include "platform/render/mesh_renderer.h"

#include "platform/core/world.h"
#include "platform/render/render_system.h"

namespace velmar {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("material", &MeshRenderer::material_);
    t.field("castShadows", &MeshRenderer::castShadows_);
    t.field("contactShadow", &MeshRenderer::contactShadow_);
}

void MeshRenderer::onAttach() {
    world().extension<RenderSystem>().track(this);
}

void MeshRenderer::onDetach() {
    world().extension<RenderSystem>().untrack(this);
}

}  // namespace velmar
