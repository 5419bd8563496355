/*
 * Builds a JSON picture of the world by walking from each root down through its children.
 * dumpObject calls itself for every child, so the nesting of the output mirrors the hierarchy.
 * Engine::run prints the result after the frame loop has ended.
 */
#include "platform/runtime/tree_dump.h"

#include <cmath>

#include "platform/core/world.h"

namespace velmar {

namespace {

double tidy(float v) {
    // Four decimals: enough to compare poses, and float noise (45.000004, -0) does not show.
    double r = std::round(static_cast<double>(v) * 1e4) / 1e4;
    // -0.00001 rounds to -0, which compares equal to 0 and is replaced by a plain 0.0.
    return r == 0 ? 0.0 : r;
}

nlohmann::ordered_json vec(Vec3 v) {
    return {tidy(v.x), tidy(v.y), tidy(v.z)};
}

nlohmann::ordered_json dumpObject(const World& world, const GameObject& o) {
    nlohmann::ordered_json j;
    j["name"] = o.name();
    j["path"] = o.path();
    j["activeSelf"] = o.activeSelf();
    j["activeInHierarchy"] = o.activeInHierarchy();
    j["tag"] = o.tag();
    j["layer"] = o.layer();
    j["layerName"] = world.layers().nameOf(o.layer());
    j["position"] = vec(o.transform().position());
    j["rotation"] = vec(o.transform().eulerAngles());
    j["scale"] = vec(o.transform().lossyScale());
    // Marked on roots only, and the key is left out rather than written as false.
    if (o.isPersistent() && !o.parent()) j["persistent"] = true;
    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const auto& c : o.components()) {
        std::string_view name = c->typeName();
        // A component without a type name still gets an entry, so the array length matches the
        // component count.
        components.push_back(name.empty() ? std::string("?") : std::string(name));
    }
    j["components"] = components;
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < o.childCount(); ++i)
        children.push_back(dumpObject(world, *o.child(i)));
    j["children"] = children;
    return j;
}

}  // namespace

nlohmann::ordered_json dumpTree(const World& world) {
    nlohmann::ordered_json roots = nlohmann::ordered_json::array();
    for (GameObject* r : world.roots()) roots.push_back(dumpObject(world, *r));
    nlohmann::ordered_json j;
    j["objects"] = roots;
    return j;
}

}  // namespace velmar
