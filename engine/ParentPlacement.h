#pragma once

#include "engine/Math.h"
#include "engine/UiRect.h"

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
        Vec2 ToParent(Vec2 local) const;
        /// A point in the parent's space seen in the node's space.
        Vec2 FromParent(Vec2 inParent) const;
    };

    /// Where a child's anchors put its reference point in a parent rectangle of `parentSize` and
    /// `parentPivot`, relative to the parent's pivot.
    static Vec2 AnchorReference(Vec2 parentSize, Vec2 parentPivot, const UiRect &child);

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

    /// A point in the parent's space seen in world space, and back.
    Vec2 ToWorld(Vec2 local) const;
    Vec2 ToLocal(Vec2 world) const;

    std::vector<Link> m_links; // the parent's first, then its ancestors' up to the top
    const Node *m_parent = nullptr;
    bool m_taken = false;
    bool m_parentHasRect = false;
    Vec2 m_parentSize;
    Vec2 m_parentPivot;
    float m_worldZ = 0.0f;
};

} // namespace engine
