// Math types of the engine layer (glm). Conventions: Y is up, local +Z is an object's
// forward direction and +X its right; angles in scene files and in the game's code are
// degrees; Euler angles apply Z, then X, then Y (roll, pitch, yaw), so a yaw never tilts
// the roll axis.
#pragma once

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace velmar {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

Quat quatFromEuler(Vec3 degrees);  // Z, then X, then Y
Vec3 eulerFromQuat(Quat q);        // degrees, each in [0, 360)
Quat quatAngleAxis(float degrees, Vec3 axis);

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};

}  // namespace velmar
