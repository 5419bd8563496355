// Material: how a surface looks (colour, emission, metalness, roughness, and the
// procedural pattern of its surface, surface_pattern.h). Materials are
// shared assets of the whole run, not scene objects: every renderer that names "CarRed"
// draws with the same Material, so a tint (the garage painting a car) shows on all of
// them, in every scene, until the library is reset. A Material is an Object so tweens
// and handles can target it like anything in a scene.
//
// In scene files a material field holds the material's name: "material": "CarRed".
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/field_codec.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/render/surface_pattern.h"

namespace velmar {

// Everything a material file says about one material.
struct MaterialDesc {
    std::string name;
    Color color;                 // base colour; alpha below 1 draws blended (glass)
    Color emission{0, 0, 0, 1};  // light of its own, added after lighting
    float metallic = 0;          // 0..1
    float roughness = 0.5f;      // 0 mirror-smooth .. 1 fully matte
    SurfacePattern pattern = SurfacePattern::None;
    Color patternColor{0, 0, 0, 1};  // the pattern's second colour
    float patternScale = 1;          // metres, the pattern's size
    float bump = 0.5f;               // 0..1, how much the pattern's bumps bend the light
    float minPixels = 0;  // drawn at least this many pixels thick however far (thin chains)
    friend bool operator==(const MaterialDesc&, const MaterialDesc&) = default;
};

class Material : public Object {
public:
    explicit Material(MaterialDesc desc) : desc_(std::move(desc)) {}

    const std::string& name() const { return desc_.name; }
    Color color() const { return desc_.color; }
    void setColor(Color color) { desc_.color = color; }  // tweens and the garage's paint
    Color emission() const { return desc_.emission; }
    void setEmission(Color emission) { desc_.emission = emission; }
    float metallic() const { return desc_.metallic; }
    void setMetallic(float metallic);  // clamped to 0..1
    float roughness() const { return desc_.roughness; }
    void setRoughness(float roughness);                     // clamped to 0..1
    bool transparent() const { return desc_.color.a < 1; }  // drawn blended, after the rest
    SurfacePattern pattern() const { return desc_.pattern; }
    Color patternColor() const { return desc_.patternColor; }
    float patternScale() const { return desc_.patternScale; }
    float bump() const { return desc_.bump; }
    float minPixels() const { return desc_.minPixels; }

    const MaterialDesc& desc() const { return desc_; }
    void assign(const MaterialDesc& desc) { desc_ = desc; }  // the library's (re)load

private:
    MaterialDesc desc_;
};

// A material field of a scene file: the name of a loaded material, or null for none.
// Materials are shared, so a copied object keeps the same one.
template <>
struct FieldCodec<Handle<Material>> {
    static void read(Handle<Material>& v, const nlohmann::json& j, FieldContext& ctx);
    static void copy(const Handle<Material>& s, Handle<Material>& d, const Remap&) { d = s; }
};

}  // namespace velmar
