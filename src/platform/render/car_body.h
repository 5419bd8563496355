// CarBody: a car's body as shape data (car_shape.h), the mesh source of the car's
// body, windows, panels, lamps, bumpers, mirrors and plates. It goes on the car's root;
// each piece's object names it as its MeshFilter's source with the part it shows, and
// sits at that part's anchor:
//   {"type": "CarBody", "fields": {"shape": {"side": [...], "plan": [...], ...}}}
//   {"type": "MeshFilter", "fields": {"source": {"ref": "."}, "part": "bonnet"}}
// The body part's anchor is the car's origin, so the object the car controller dents
// (and the physics builds the car's hull from) sits at the root with no offset.
#pragma once

#include "platform/core/component_registry.h"
#include "platform/render/car_shape.h"
#include "platform/render/mesh_source.h"

namespace velmar {

class CarBody : public MeshSource {  // registered as "CarBody"
public:
    static void reflect(TypeBuilder<CarBody>& t);

    std::shared_ptr<const Mesh> partMesh(std::string_view part) const override;
    Vec3 partAnchor(std::string_view part) const override;
    std::vector<std::string> partNames() const override;

    const CarShape& shape() const { return shape_; }
    void setShape(const CarShape& shape) { shape_ = shape; }

private:
    const std::map<std::string, CarPart, std::less<>>& parts() const;

    CarShape shape_;
    // Built on first use from the shape as it then is (a scene load writes the field
    // directly), and again when the shape has changed since.
    mutable std::shared_ptr<const std::map<std::string, CarPart, std::less<>>> parts_;
    mutable CarShape builtFrom_;
};

}  // namespace velmar
