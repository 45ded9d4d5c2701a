#pragma once

#include "engine/Component.h"

namespace engine
{

/// Clips what its subtree draws, and where its subtree catches pointer events, to this node's rectangle.
class RectMask2D : public Component
{
};

} // namespace engine
