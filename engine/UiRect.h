#pragma once

#include "engine/Math.h"

namespace engine
{

/// The rectangle of a UI node, in the parent's rectangle: anchors and pivot in 0..1, sizes in UI units.
/// The node's local position is derived from it: the pivot sits `anchoredPosition` away from the anchor point.
struct UiRect
{
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100.0f, 100.0f};
};

} // namespace engine
