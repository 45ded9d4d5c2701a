#pragma once

#include <cstdint>
#include <vector>

namespace engine
{

class Component;
class Scene;

/// What kind of widget a draw item is.
enum class DrawKind : std::uint8_t
{
    Image,
    Text,
    Particles,
    Trail,
};

/// An axis-aligned rectangle in canvas units (origin at the canvas centre, y up).
struct ClipRect
{
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    bool IsEmpty() const
    {
        return maxX <= minX || maxY <= minY;
    }
    ClipRect Intersect(const ClipRect &o) const;
};

/// One widget to draw, with what its ancestors impose on it.
struct DrawItem
{
    const Component *widget = nullptr;
    DrawKind kind = DrawKind::Image;
    int sortingOrder = 0;
    /// The product of the CanvasGroup alphas above and on the widget's node.
    float groupAlpha = 1.0f;
    bool clipped = false;
    /// The intersection of every RectMask2D rectangle above the widget (valid when `clipped`).
    ClipRect clip;
};

/// The scene's visible widgets in drawing order: by their canvas's effective sorting order, then in
/// tree order (depth first, a node before its children, components in order). Widgets outside any
/// canvas, on inactive nodes, disabled, fully transparent or masked away entirely are left out.
/// The list is rebuilt every frame; pointers in it live for the frame.
std::vector<DrawItem> CollectDrawList(const Scene &scene);

} // namespace engine
