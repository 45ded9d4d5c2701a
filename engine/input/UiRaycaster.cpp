/*
 * Walks the scene depth first from each root and keeps the best hit so far in one Search. On the
 * way down it carries the world-to-local map, the sorting order in force and whether a canvas was
 * met. At each node the components settle its part in the raycast, then its inverse transform is
 * composed, its rectangle tested and its children visited. An early return therefore drops the
 * whole subtree. Component roles sit in a static cache without a lock, so raycasts must not run on
 * several threads at once.
 */
#include "engine/input/UiRaycaster.h"

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/StaticReset.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"

#include <limits>
#include <typeinfo>
#include <vector>

namespace engine
{

namespace
{

// World to local, built up while walking down so that each node costs one step, not a walk to the root.
struct Affine
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    Vec2 t;

    Vec2 Apply(Vec2 p) const
    {
        return {a * p.x + b * p.y + t.x, c * p.x + d * p.y + t.y};
    }
};

struct Search
{
    Vec2 point;
    // The lowest int, so that a first hit wins at whatever sorting order, negative ones included.
    int bestOrder = std::numeric_limits<int>::min();
    Node *best = nullptr;
};

enum Role : unsigned
{
    kCanvas = 1u,
    kGroup = 2u,
    kMask = 4u,
    kImage = 8u,
};

// What a component type means to the raycast, worked out once per type: a dynamic_cast on every
// component of every node made up most of the cost of a raycast.
unsigned RolesOf(const Component &component)
{
    struct Entry
    {
        const std::type_info *type;
        unsigned roles;
    };
    static std::vector<Entry> cache;
    static const bool registered = StaticReset::Register([] { cache.clear(); });
    (void)registered;

    // Types are compared by address. If one type ever had two type_info objects, it would only get
    // a second entry with the same roles.
    const std::type_info *type = &typeid(component);
    for (const Entry &entry : cache)
    {
        if (entry.type == type)
        {
            return entry.roles;
        }
    }
    const unsigned roles = (dynamic_cast<const Canvas *>(&component) != nullptr ? kCanvas : 0u) |
                           (dynamic_cast<const CanvasGroup *>(&component) != nullptr ? kGroup : 0u) |
                           (dynamic_cast<const RectMask2D *>(&component) != nullptr ? kMask : 0u) |
                           (dynamic_cast<const Image *>(&component) != nullptr ? kImage : 0u);
    cache.push_back({type, roles});
    return roles;
}

bool Contains(const Node &node, Vec2 local)
{
    const Vec2 min = node.GetRectMin();
    const Vec2 size = node.GetRectSize();
    return local.x >= min.x && local.y >= min.y && local.x <= min.x + size.x && local.y <= min.y + size.y;
}

void Visit(Node &node, const Affine &parent, int sortingOrder, bool underCanvas, Search &search)
{
    if (!node.ActiveInHierarchy())
    {
        return;
    }
    bool masks = false;
    bool target = false;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
    {
        const Component *component = node.GetComponentAt(i);
        const unsigned roles = RolesOf(*component);
        if (roles == 0u || !component->IsEnabled())
        {
            continue;
        }
        if ((roles & kCanvas) != 0u)
        {
            // The order and the flag are by-value parameters: a nested canvas changes them for
            // this node and what lies below it, not for its siblings. The role bit is what makes
            // the static_cast valid.
            sortingOrder = static_cast<const Canvas *>(component)->GetEffectiveSortingOrder();
            underCanvas = true;
        }
        if ((roles & kGroup) != 0u && !static_cast<const CanvasGroup *>(component)->BlocksRaycasts())
        {
            // Leaves before the children are visited, so the group hides its whole subtree. A
            // disabled group was skipped above and hides nothing.
            return;
        }
        if ((roles & kMask) != 0u)
        {
            masks = true;
        }
        if ((roles & kImage) != 0u)
        {
            const auto *image = static_cast<const Image *>(component);
            target = target || (image->IsRaycastTarget() && image->IsRaycastLocationValid(search.point));
        }
    }

    const Vec3 scale = node.GetLocalScale();
    if (scale.x == 0.0f || scale.y == 0.0f)
    {
        return; // a rectangle squashed flat covers nothing, and neither does anything beneath it
    }
    // local = S⁻¹ · R(−θ) · (parent(world) − position)
    const float r = -node.GetLocalEulerAngles().z * kDegToRad;
    const float cs = std::cos(r);
    const float sn = std::sin(r);
    // Example: a node at (10, 0), turned 90 degrees, scale (2, 2), under a root map. Then cs = 0
    // and sn = -1, so k12 = 0.5, k21 = -0.5 and t = (0, 5). The world point (10, 4) maps to (2,
    // 0).
    const float k11 = cs / scale.x, k12 = -sn / scale.x, k21 = sn / scale.y, k22 = cs / scale.y;
    const Vec2 offset = parent.t - node.GetLocalPosition().XY();
    Affine local;
    local.a = k11 * parent.a + k12 * parent.c;
    local.b = k11 * parent.b + k12 * parent.d;
    local.c = k21 * parent.a + k22 * parent.c;
    local.d = k21 * parent.b + k22 * parent.d;
    local.t = {k11 * offset.x + k12 * offset.y, k21 * offset.x + k22 * offset.y};

    if (masks || target)
    {
        const bool inside = node.HasRect() && Contains(node, local.Apply(search.point));
        // Must come before the child loop, as a missed mask cuts off its descendants too. A mask
        // on a node without a rectangle counts as missed.
        if (masks && !inside)
        {
            return;
        }
        // Later in the walk draws later, so an equal order wins.
        if (target && inside && underCanvas && sortingOrder >= search.bestOrder)
        {
            search.bestOrder = sortingOrder;
            search.best = &node;
        }
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
    {
        Visit(*node.GetChild(i), local, sortingOrder, underCanvas, search);
    }
}

} // namespace

Node *UiRaycaster::RaycastTopmost(const Scene &scene, Vec2 canvasPoint)
{
    Search search;
    search.point = canvasPoint;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
    {
        Visit(*scene.GetRoot(i), Affine{}, 0, false, search);
    }
    return search.best;
}

} // namespace engine
