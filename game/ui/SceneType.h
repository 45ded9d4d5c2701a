#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// The full-screen scenes of the game; the text of a value is the class name of its scene.
enum class SceneType : std::int32_t
{
    None = 0,
    Scene_Main = 1,
    Scene_Load = 2,
};

std::string_view ToString(SceneType type);
std::optional<SceneType> ParseSceneType(std::string_view text);
