#include "platform/core/math.h"

#include <cmath>

namespace velmar {

Quat quatAngleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len < 1e-8f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quat quatFromEuler(Vec3 d) {
    return quatAngleAxis(d.y, kUp) * quatAngleAxis(d.x, kRight) * quatAngleAxis(d.z, kForward);
}

namespace {
float wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 359.9995f) w = 0;  // keep 360 - epsilon from showing as 360
    return w;
}
}  // namespace

Vec3 eulerFromQuat(Quat q) {
    // Inverse of R = Ry * Rx * Rz, from the rotation matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; element (row r, col c) = m[c][r]
    float sx = -m[2][1];  // -(row1, col2)
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);  // (row0,col2), (row2,col2)
        z = std::atan2(m[0][1], m[1][1]);  // (row1,col0), (row1,col1)
    } else {
        // Gimbal lock: fold the roll into the yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

}  // namespace velmar
