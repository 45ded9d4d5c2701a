/*
 * Converts between Euler angles in degrees and quaternions, and multiplies quaternions to chain
 * rotations.
 */
#include "engine/Math.h"

#include <algorithm>

namespace engine
{

Quat Quat::FromEuler(Vec3 degrees)
{
    // Z first, then X, then Y: q = qy * qx * qz.
    const float hx = degrees.x * kDegToRad * 0.5f;
    const float hy = degrees.y * kDegToRad * 0.5f;
    const float hz = degrees.z * kDegToRad * 0.5f;
    // A quaternion stores half the angle: 90 degrees about x gives x = w = sin 45 = 0.707.
    const Quat qx{std::sin(hx), 0.0f, 0.0f, std::cos(hx)};
    const Quat qy{0.0f, std::sin(hy), 0.0f, std::cos(hy)};
    const Quat qz{0.0f, 0.0f, std::sin(hz), std::cos(hz)};
    return qy * qx * qz;
}

Quat Quat::operator*(const Quat &o) const
{
    // In a product the right factor is applied first, so the order of the operands matters.
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::ToEuler() const
{
    // Inverse of FromEuler's Y * X * Z order.
    const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
    float ex;
    float ey;
    float ez;
    // Near x = ±90 degrees, y and z turn about the same axis, so z is set to 0 and y takes the
    // whole turn. A sine of -1 gives x = -90, returned as 270.
    if (std::abs(sinX) > 0.99999f)
    {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        ez = 0.0f;
    }
    else
    {
        ex = std::asin(sinX) * kRadToDeg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {NormalizeDegrees(ex), NormalizeDegrees(ey), NormalizeDegrees(ez)};
}

} // namespace engine
