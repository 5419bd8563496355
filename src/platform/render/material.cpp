// Material setters that keep the values within what a shader expects.
#include "platform/render/material.h"

#include <algorithm>
#include <cmath>

namespace velmar {

namespace {
float unit(float value, float fallback) {
    return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : fallback;
}
}  // namespace

void Material::setMetallic(float metallic) {
    desc_.metallic = unit(metallic, desc_.metallic);
}

void Material::setRoughness(float roughness) {
    desc_.roughness = unit(roughness, desc_.roughness);
}

}  // namespace velmar
