#pragma once

#include "platform/JsonMapper.h"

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

    /// Keys in the stored order; the run-time body "rig" is never stored and written as null.
    platform::JsonMapper::Json ToJson() const;
    /// Throws platform::JsonMapper::Error on a field of the wrong form.
    static SphereInfo FromJson(const platform::JsonMapper::Json &json);

    bool operator==(const SphereInfo &) const = default;
};
