#pragma once

#include "base/JsonMapper.h"

#include <array>
#include <cstdint>

/// One sphere resting on the board, as the player record keeps it.
struct SphereInfo
{
    /// Creation-order id as the board saved it.
    std::int32_t id = 0;
    /// UI position, x then y.
    std::array<double, 2> pos{0.0, 0.0};
    /// The sphere's number (a power of two).
    double num = 0.0;

    /// The largest doubling a number on the board may have: 2^30 is the last power of two an int32 holds.
    static constexpr int kMaxPow = 30;
    /// The smallest number on the board is 2; a special sphere's hidden 0 is never stored.
    static constexpr int kMinPow = 1;
    /// The field the board's positions lie in: the reference canvas, centred on the board.
    static constexpr double kFieldHalfWidth = 540.0;
    static constexpr double kFieldHalfHeight = 960.0;

    /// Whether the number is a power of two the board holds, the position finite and inside the field,
    /// and the id one that can be negated (a restored sphere keeps its id negated).
    bool InRange() const;
    /// Whether the position is finite and inside the field.
    bool InField() const;

    /// Keys in the stored order; the run-time body "rig" is never stored and written as null.
    base::JsonMapper::Json ToJson() const;
    /// Throws base::JsonMapper::Error on a field of the wrong form.
    static SphereInfo FromJson(const base::JsonMapper::Json &json);

    bool operator==(const SphereInfo &) const = default;
};
