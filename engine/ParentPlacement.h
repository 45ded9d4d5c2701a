#pragma once

#include "engine/Math.h"
#include "engine/UiRect.h"

#include <cmath>
#include <vector>

namespace engine
{

class Node;

/// A parent's world placement taken apart once, so that the world positions of many of its children
/// are set and read (Node::SetPosition and Node::GetPosition given it) by the very arithmetic of the
/// plain calls, without walking up the tree for each child. It stays true until a node from the
/// parent up changes its placement, rectangle or parent: the caller makes sure that none does.
class ParentPlacement
{
  public:
    /// One node's own link of the chain: its local position, rotation (degrees) and scale.
    struct Link
    {
        Vec2 position;
        float degrees;
        Vec3 scale;

        /// A point in the node's space seen in its parent's space.
        Vec2 ToParent(Vec2 local) const
        {
            const Vec2 scaled{local.x * scale.x, local.y * scale.y};
            return Rotate(scaled, degrees) + position;
        }
        /// A point in the parent's space seen in the node's space.
        Vec2 FromParent(Vec2 inParent) const
        {
            const Vec2 unrotated = Rotate(inParent - position, -degrees);
            return {SafeDivide(unrotated.x, scale.x), SafeDivide(unrotated.y, scale.y)};
        }
    };

    /// Where a child's anchors put its reference point in a parent rectangle of `parentSize` and
    /// `parentPivot`, relative to the parent's pivot.
    static Vec2 AnchorReference(Vec2 parentSize, Vec2 parentPivot, const UiRect &child)
    {
        const Vec2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
        const Vec2 anchor = Lerp(child.anchorMin, child.anchorMax, child.pivot);
        return {parentMin.x + anchor.x * parentSize.x, parentMin.y + anchor.y * parentSize.y};
    }

    /// Takes the placement of `parent` (null: the top level) apart; the storage is kept between takes.
    void Take(const Node *parent);
    /// Forgets what was taken.
    void Clear()
    {
        m_taken = false;
    }
    /// True when the placement of `parent` is what was taken last.
    bool IsOf(const Node *parent) const
    {
        return m_taken && m_parent == parent;
    }

  private:
    friend class Node;

    /// `v` turned by `degrees` counter-clockwise.
    static Vec2 Rotate(Vec2 v, float degrees)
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
    static Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t)
    {
        return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
    }

    /// A point in the parent's space seen in world space, and back.
    Vec2 ToWorld(Vec2 local) const
    {
        for (const Link &link : m_links)
        {
            local = link.ToParent(local);
        }
        return local;
    }
    Vec2 ToLocal(Vec2 world) const
    {
        for (auto it = m_links.rbegin(); it != m_links.rend(); ++it)
        {
            world = it->FromParent(world);
        }
        return world;
    }

    std::vector<Link> m_links; // the parent's first, then its ancestors' up to the top
    const Node *m_parent = nullptr;
    bool m_taken = false;
    bool m_parentHasRect = false;
    Vec2 m_parentSize;
    Vec2 m_parentPivot;
    float m_worldZ = 0.0f;
};

} // namespace engine
