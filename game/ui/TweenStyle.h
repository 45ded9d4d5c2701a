#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// What a tweener does at the end of a leg: stop (`Once`), start over (`Loop`), come back once and
/// stop (`Repeatedly`), or go back and forth forever (`PingPong`).
enum class TweenStyle : std::int32_t
{
    Once = 0,
    Loop = 1,
    Repeatedly = 2,
    PingPong = 3,
};

std::optional<TweenStyle> ParseTweenStyle(std::string_view text);
