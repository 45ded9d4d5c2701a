#pragma once

#include "ui/SceneType.h"
#include "ui/ViewArgs.h"

/// One entry of the scene history: the scene switched to and its arguments.
struct SwitchRecorder
{
    SceneType sceneType = SceneType::None;
    ViewArgs sceneArgs;
};
