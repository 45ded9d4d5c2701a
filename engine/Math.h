#pragma once

#include <cmath>
#include <limits>

namespace engine
{

/// A 2D vector in UI units unless stated otherwise.
struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_)
    {
    }

    constexpr Vec2 operator+(Vec2 o) const
    {
        return {x + o.x, y + o.y};
    }
    constexpr Vec2 operator-(Vec2 o) const
    {
        return {x - o.x, y - o.y};
    }
    constexpr Vec2 operator*(float s) const
    {
        return {x * s, y * s};
    }
    constexpr Vec2 operator/(float s) const
    {
        return {x / s, y / s};
    }
    constexpr Vec2 &operator+=(Vec2 o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2 &operator-=(Vec2 o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2 &) const = default;
    float Length() const
    {
        return std::sqrt(x * x + y * y);
    }
};

/// A 3D vector; the engine is 2D, z only orders and is kept for the game's placement calls.
struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_)
    {
    }
    constexpr explicit Vec3(Vec2 v) : x(v.x), y(v.y)
    {
    }

    constexpr Vec3 operator+(Vec3 o) const
    {
        return {x + o.x, y + o.y, z + o.z};
    }
    constexpr Vec3 operator-(Vec3 o) const
    {
        return {x - o.x, y - o.y, z - o.z};
    }
    constexpr Vec3 operator*(float s) const
    {
        return {x * s, y * s, z * s};
    }
    constexpr bool operator==(const Vec3 &) const = default;
    constexpr Vec2 XY() const
    {
        return {x, y};
    }
    float Length() const
    {
        return std::sqrt(x * x + y * y + z * z);
    }
};

/// A rotation as a unit quaternion, for the game's rotation accessors.
struct Quat
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr bool operator==(const Quat &) const = default;

    /// Euler angles in degrees, applied z, then x, then y (the convention of the component engines).
    static Quat FromEuler(Vec3 degrees);
    Vec3 ToEuler() const;
    Quat operator*(const Quat &o) const;
};

/// RGBA colour with components in 0..1.
struct Color
{
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr bool operator==(const Color &) const = default;
};

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

/// Angles in degrees brought into [0, 360), as the engine reports Euler angles.
inline float NormalizeDegrees(float degrees)
{
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f)
    {
        d += 360.0f;
    }
    if (d >= 360.0f)
    {
        d -= 360.0f;
    }
    return d;
}

/// a / b, or a itself when b is 0 (a zero scale leaves a coordinate as it is).
inline float SafeDivide(float a, float b)
{
    return b != 0.0f ? a / b : a;
}

/// a + b, held at the int range's end instead of overflowing: numbers from a player file or the
/// host may sit anywhere in the range.
inline int SaturatingAdd(int a, int b)
{
    int sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
    {
        return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    }
    return sum;
}

} // namespace engine
