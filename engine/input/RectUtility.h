#pragma once

#include "engine/Math.h"

namespace engine
{

class Node;

/// Screen points seen on UI rectangles, for game code that aims or places things under the pointer.
class RectUtility
{
  public:
    /// The world point under `screenPoint` on the plane of `rect` (its world z). False when `rect`
    /// is flattened to nothing and no point of its plane can be under the pointer.
    static bool ScreenPointToWorldPointInRectangle(const Node &rect, Vec2 screenPoint, Vec3 &worldPoint);
    /// The point under `screenPoint` in `rect`'s local space (relative to its pivot). False when
    /// `rect` is flattened to nothing.
    static bool ScreenPointToLocalPointInRectangle(const Node &rect, Vec2 screenPoint, Vec2 &localPoint);
    /// Whether `screenPoint` lies inside `rect`'s rectangle, edges included.
    static bool RectangleContainsScreenPoint(const Node &rect, Vec2 screenPoint);
};

} // namespace engine
