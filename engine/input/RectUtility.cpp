/*
 * Takes a screen point to canvas space through Screen, and from there onto a node's plane, into
 * its local space or into a test against its rectangle. Both conversions first refuse a node
 * flattened by itself or an ancestor, returning false and leaving the output argument unwritten.
 * The containment test is built on the local conversion, so it inherits that refusal.
 */
#include "engine/input/RectUtility.h"

#include "engine/Node.h"
#include "engine/ui/Screen.h"

namespace engine
{

namespace
{
bool Flattened(const Node &rect)
{
    for (const Node *n = &rect; n != nullptr; n = n->GetParent())
    {
        const Vec3 scale = n->GetLocalScale();
        if (scale.x == 0.0f || scale.y == 0.0f)
        {
            return true;
        }
    }
    return false;
}
} // namespace

bool RectUtility::ScreenPointToWorldPointInRectangle(const Node &rect, Vec2 screenPoint, Vec3 &worldPoint)
{
    if (Flattened(rect))
    {
        return false;
    }
    // The UI is flat and faces the view: every plane parallel to it shows the canvas point unchanged.
    worldPoint = Vec3(Screen::ScreenToCanvas(screenPoint));
    worldPoint.z = rect.GetPosition().z;
    return true;
}

bool RectUtility::ScreenPointToLocalPointInRectangle(const Node &rect, Vec2 screenPoint, Vec2 &localPoint)
{
    if (Flattened(rect))
    {
        return false;
    }
    localPoint = rect.WorldToLocal(Screen::ScreenToCanvas(screenPoint));
    return true;
}

bool RectUtility::RectangleContainsScreenPoint(const Node &rect, Vec2 screenPoint)
{
    Vec2 local;
    // HasRect comes first: a node without a rectangle contains nothing, and `local` is read only
    // after a conversion that succeeded.
    if (!rect.HasRect() || !ScreenPointToLocalPointInRectangle(rect, screenPoint, local))
    {
        return false;
    }
    const Vec2 min = rect.GetRectMin();
    const Vec2 size = rect.GetRectSize();
    return local.x >= min.x && local.y >= min.y && local.x <= min.x + size.x && local.y <= min.y + size.y;
}

} // namespace engine
