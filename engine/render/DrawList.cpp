/*
 * Flattens the scene tree into a list of widgets ready to draw in order. CollectDrawList starts a
 * depth-first Visit at each root with fresh inherited state, and the visits append to one shared
 * vector. Each visit first folds the node's own canvas, group and mask into that state, then emits
 * its widgets with it, then hands it to the children. A final sort by canvas order puts the list
 * in drawing order.
 */
#include "engine/render/DrawList.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/Trail.h"

#include <algorithm>

namespace engine
{

ClipRect ClipRect::Intersect(const ClipRect &o) const
{
    return {std::max(minX, o.minX), std::max(minY, o.minY), std::min(maxX, o.maxX), std::min(maxY, o.maxY)};
}

namespace
{

// Passed to Visit by value, so what one node changes reaches its subtree but not its siblings.
struct Inherited
{
    bool inCanvas = false;
    int sortingOrder = 0;
    float alpha = 1.0f;
    bool clipped = false;
    ClipRect clip;
};

// Takes the extremes of all four transformed corners, since a rotated or mirrored node's local
// minimum need not stay the minimum.
ClipRect WorldBounds(const Node &node)
{
    const Vec2 min = node.GetRectMin();
    const Vec2 size = node.GetRectSize();
    const Vec2 corners[4] = {node.LocalToWorld(min), node.LocalToWorld({min.x + size.x, min.y}),
                             node.LocalToWorld({min.x, min.y + size.y}),
                             node.LocalToWorld({min.x + size.x, min.y + size.y})};
    ClipRect r{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Vec2 &c : corners)
    {
        r.minX = std::min(r.minX, c.x);
        r.minY = std::min(r.minY, c.y);
        r.maxX = std::max(r.maxX, c.x);
        r.maxY = std::max(r.maxY, c.y);
    }
    return r;
}

void Visit(const Node &node, Inherited state, std::vector<DrawItem> &out)
{
    if (!node.ActiveInHierarchy())
    {
        return;
    }
    // First pass over the components: what this node imposes on itself and its subtree.
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    {
        const Component *c = node.GetComponentAt(i);
        if (!c->IsEnabled())
        {
            continue;
        }
        if (const auto *canvas = dynamic_cast<const Canvas *>(c))
        {
            state.inCanvas = true;
            // A nested canvas replaces the order from above, it does not add to it.
            state.sortingOrder = canvas->GetEffectiveSortingOrder();
        }
        else if (const auto *group = dynamic_cast<const CanvasGroup *>(c))
        {
            // Nested groups multiply: 0.5 inside 0.5 leaves 0.25.
            state.alpha *= group->GetAlpha();
        }
        else if (dynamic_cast<const RectMask2D *>(c) != nullptr && node.HasRect())
        {
            const ClipRect bounds = WorldBounds(node);
            // The first mask is taken whole, because intersecting with the default all-zero clip
            // would leave nothing.
            state.clip = state.clipped ? state.clip.Intersect(bounds) : bounds;
            state.clipped = true;
        }
    }
    if (state.alpha <= 0.0f || (state.clipped && state.clip.IsEmpty()))
    {
        return; // nothing below can show
    }
    // Outside a canvas only the widgets are skipped; the children are still visited, as one may
    // carry a Canvas.
    if (state.inCanvas)
    {
        for (std::size_t i = 0; i < node.ComponentCount(); ++i)
        {
            const Component *c = node.GetComponentAt(i);
            if (!c->IsEnabled())
            {
                continue;
            }
            DrawKind kind;
            if (dynamic_cast<const Image *>(c) != nullptr)
            {
                kind = DrawKind::Image;
            }
            else if (dynamic_cast<const Text *>(c) != nullptr)
            {
                kind = DrawKind::Text;
            }
            else if (dynamic_cast<const ParticleBurst *>(c) != nullptr)
            {
                kind = DrawKind::Particles;
            }
            else if (dynamic_cast<const Trail *>(c) != nullptr)
            {
                kind = DrawKind::Trail;
            }
            else
            {
                continue;
            }
            out.push_back({c, kind, state.sortingOrder, state.alpha, state.clipped, state.clip});
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
    {
        Visit(*node.GetChild(i), state, out);
    }
}

} // namespace

std::vector<DrawItem> CollectDrawList(const Scene &scene)
{
    std::vector<DrawItem> items;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
    {
        Visit(*scene.GetRoot(i), Inherited{}, items);
    }
    // Must be stable: equal orders keep the tree order in which they were appended.
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawItem &a, const DrawItem &b) { return a.sortingOrder < b.sortingOrder; });
    return items;
}

} // namespace engine
