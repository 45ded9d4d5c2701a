#pragma once

#include <optional>
#include <string_view>

namespace engine
{

/// The standard easing curves (Penner's set): each maps progress 0..1 to 0 at 0 and 1 at 1;
/// back and elastic overshoot on the way.
enum class Ease
{
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The curve's value at `t`, which is clamped to 0..1.
float EvaluateEase(Ease ease, float t);

/// The ease's name as templates spell it: "Linear", "OutQuad", "InOutBack".
std::string_view ToString(Ease ease);
/// The ease of that name (see ToString); none when the name is unknown.
std::optional<Ease> ParseEase(std::string_view name);

} // namespace engine
