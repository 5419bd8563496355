// CarBody: the parts of its shape, built once and shared.
#include "platform/render/car_body.h"

namespace velmar {

void CarBody::reflect(TypeBuilder<CarBody>& t) {
    t.field("shape", &CarBody::shape_);
}

const std::map<std::string, CarPart, std::less<>>& CarBody::parts() const {
    if (!parts_ || !(builtFrom_ == shape_)) {
        parts_ = buildCarParts(shape_);
        builtFrom_ = shape_;
    }
    return *parts_;
}

std::shared_ptr<const Mesh> CarBody::partMesh(std::string_view part) const {
    auto it = parts().find(part);
    return it != parts().end() ? it->second.mesh : nullptr;
}

Vec3 CarBody::partAnchor(std::string_view part) const {
    auto it = parts().find(part);
    return it != parts().end() ? it->second.anchor : Vec3(0);
}

std::vector<std::string> CarBody::partNames() const {
    std::vector<std::string> names;
    for (const auto& [name, part] : parts()) names.push_back(name);
    return names;
}

}  // namespace velmar
