// MeshSource: a component that builds the meshes of several objects from one
// description, so their pieces fit together (a car body and the doors, bonnet and
// lights cut from it). A MeshFilter names its source and the part it shows:
//   "MeshFilter": {"source": {"ref": "."}, "part": "bonnet"}
// Each part is built around its own anchor (a point in the source object's space), and
// the object showing it sits at that anchor, so a part drawn, hit or knocked off keeps
// its own centre.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace velmar {

class MeshSource : public Component {
public:
    // The part's geometry around its anchor; null for a name the source does not know.
    virtual std::shared_ptr<const Mesh> partMesh(std::string_view part) const = 0;
    // Where the part's anchor lies in the source object's space (zero when unknown).
    virtual Vec3 partAnchor(std::string_view part) const = 0;
    virtual std::vector<std::string> partNames() const = 0;
};

}  // namespace velmar
