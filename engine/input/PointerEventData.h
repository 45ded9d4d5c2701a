#pragma once

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine
{

class Node;

enum class PointerButton
{
    Left,
    Right,
    Middle,
};

/// What a handler learns about one pointer (the mouse or a finger). The event system owns it and
/// hands it to handlers for the length of one call: read it, do not keep a reference to it.
struct PointerEventData
{
    /// The mouse is pointer -1; fingers count from 0.
    int pointerId = -1;
    PointerButton button = PointerButton::Left;
    /// Screen pixels from the top-left corner, y down.
    Vec2 position;
    /// Movement since the previous event of this pointer, in screen pixels.
    Vec2 delta;
    /// Where the current press began.
    Vec2 pressPosition;
    /// The pointer as a world point (canvas units, origin at the canvas centre, y up).
    Vec3 worldPosition;
    /// 1 for a single click, 2 for a second click on the same target within the multi-click time, and so on.
    int clickCount = 0;
    /// Real time of the last press.
    double clickTime = 0.0;
    bool dragging = false;
    /// Still a click if released now: cleared when a drag of another object takes the press over.
    bool eligibleForClick = false;
    /// A handler of the press may clear it to start dragging at once (sliders do).
    bool useDragThreshold = true;

    /// The node the pointer is over (the raycast hit).
    Ref<Node> pointerEnter;
    /// The node that took the press: the nearest handler of down (or else of click) above the hit.
    Ref<Node> pointerPress;
    /// The node that was hit when the press began, handler or not.
    Ref<Node> rawPointerPress;
    /// The node that took the previous press; multi-clicks count on it.
    Ref<Node> lastPress;
    /// The nearest handler of drag above the press hit.
    Ref<Node> pointerDrag;
    /// The topmost raycast target under the pointer now.
    Ref<Node> pointerCurrentRaycast;
    /// The topmost raycast target under the pointer when the press began.
    Ref<Node> pointerPressRaycast;
};

} // namespace engine
