#pragma once

#include "engine/Math.h"

namespace engine
{

class Node;
class Scene;

/// Finds what a pointer hits on the UI: the raycast target drawn last at a point.
///
/// Targets are enabled images with IsRaycastTarget() on active nodes under a canvas. They are ordered as
/// they draw: by their canvas's effective sorting order, then tree order. A subtree under a canvas group
/// that does not block raycasts is skipped, and so is everything under a rect mask that the point misses.
class UiRaycaster
{
  public:
    /// The node of the topmost target at `canvasPoint` (canvas units, y up), or null.
    static Node *RaycastTopmost(const Scene &scene, Vec2 canvasPoint);
};

} // namespace engine
