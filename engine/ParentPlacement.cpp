#include "engine/ParentPlacement.h"

#include "engine/Node.h"

#include <cmath>

namespace engine
{

namespace
{

Vec2 Rotate(Vec2 v, float degrees)
{
    if (degrees == 0.0f)
    {
        return v;
    }
    const float r = degrees * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t)
{
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

} // namespace

Vec2 ParentPlacement::Link::ToParent(Vec2 local) const
{
    const Vec2 scaled{local.x * scale.x, local.y * scale.y};
    return Rotate(scaled, degrees) + position;
}

Vec2 ParentPlacement::Link::FromParent(Vec2 inParent) const
{
    const Vec2 unrotated = Rotate(inParent - position, -degrees);
    return {SafeDivide(unrotated.x, scale.x), SafeDivide(unrotated.y, scale.y)};
}

Vec2 ParentPlacement::AnchorReference(Vec2 parentSize, Vec2 parentPivot, const UiRect &child)
{
    const Vec2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
    const Vec2 anchor = Lerp(child.anchorMin, child.anchorMax, child.pivot);
    return {parentMin.x + anchor.x * parentSize.x, parentMin.y + anchor.y * parentSize.y};
}

void ParentPlacement::Take(const Node *parent)
{
    m_parent = parent;
    m_taken = true;
    m_links.clear();
    for (const Node *n = parent; n != nullptr; n = n->GetParent())
    {
        m_links.push_back(n->OwnLink());
    }
    m_parentHasRect = parent != nullptr && parent->HasRect();
    m_parentSize = m_parentHasRect ? parent->GetRectSize() : Vec2{};
    m_parentPivot = m_parentHasRect ? parent->GetRect().pivot : Vec2{};
    m_worldZ = parent != nullptr ? parent->GetPosition().z : 0.0f;
}

Vec2 ParentPlacement::ToWorld(Vec2 local) const
{
    for (const Link &link : m_links)
    {
        local = link.ToParent(local);
    }
    return local;
}

Vec2 ParentPlacement::ToLocal(Vec2 world) const
{
    for (auto it = m_links.rbegin(); it != m_links.rend(); ++it)
    {
        world = it->FromParent(world);
    }
    return world;
}

} // namespace engine
