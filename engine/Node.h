#pragma once

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ParentPlacement.h"
#include "engine/Ref.h"
#include "engine/UiRect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Component;
class ContactHandler;
class Scene;
struct PhysicsBody;

/// An object of the scene graph: name, tag, active flag, parent, ordered children, placement and components.
/// Nodes are owned by their parent or by the scene; game code keeps `Ref<Node>` handles.
/// Changing what a node shows (placement, activity, children, order, its widgets) needs no report: the
/// renderer compares what it would draw with what it drew and draws the frame when they differ.
class Node final : public Object
{
  public:
    /// Creates an active, empty node under `parent`, or at the top of the current scene when `parent` is null.
    static Node &Create(std::string name, Node *parent = nullptr);
    /// Creates a UI node: one that has a rectangle.
    static Node &CreateUi(std::string name, Node *parent = nullptr);
    ~Node() override;

    const std::string &GetName() const override
    {
        return m_name;
    }
    void SetName(std::string name)
    {
        m_name = std::move(name);
    }
    const std::string &GetTag() const
    {
        return m_tag;
    }
    void SetTag(std::string tag)
    {
        m_tag = std::move(tag);
    }
    bool CompareTag(std::string_view tag) const
    {
        return m_tag == tag;
    }

    /// The node's own active flag.
    bool ActiveSelf() const
    {
        return m_activeSelf;
    }
    /// Active itself and every ancestor active.
    bool ActiveInHierarchy() const
    {
        return m_activeInHierarchy;
    }
    /// Switching a node off disables its components and stops their routines; switching it on enables them.
    void SetActive(bool active);

    /// Marks a top-level node to survive a scene reload.
    void SetDontDestroyOnLoad(bool keep = true)
    {
        m_dontDestroyOnLoad = keep;
    }
    bool IsDontDestroyOnLoad() const
    {
        return m_dontDestroyOnLoad;
    }

    // Hierarchy.
    Node *GetParent() const
    {
        return m_parent;
    }
    /// Moves the node under `parent` (null: top level) as its last child. With `worldPositionStays`
    /// the world placement is kept, otherwise the local one.
    void SetParent(Node *parent, bool worldPositionStays = true);
    std::size_t ChildCount() const
    {
        return m_children.size();
    }
    Node *GetChild(std::size_t index) const
    {
        return index < m_children.size() ? m_children[index].get() : nullptr;
    }
    /// The descendant at a path of child names separated by "/", inactive ones included; null if none.
    Node *Find(std::string_view path) const;
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling()
    {
        SetSiblingIndex(0);
    }
    void SetAsLastSibling();
    bool IsChildOf(const Node &ancestor) const;
    /// The top of this node's tree.
    Node &Root();

    // Placement. Positions are in UI units; rotation is degrees about the view axis, kept as Euler angles.
    Vec3 GetLocalPosition() const;
    void SetLocalPosition(Vec3 position);
    Vec3 GetLocalEulerAngles() const
    {
        return m_localEuler;
    }
    void SetLocalEulerAngles(Vec3 degrees)
    {
        m_localEuler = degrees;
        TouchPlacement();
    }
    Quat GetLocalRotation() const
    {
        return Quat::FromEuler(m_localEuler);
    }
    void SetLocalRotation(Quat rotation)
    {
        m_localEuler = rotation.ToEuler();
        TouchPlacement();
    }
    Vec3 GetLocalScale() const
    {
        return m_localScale;
    }
    void SetLocalScale(Vec3 scale)
    {
        m_localScale = scale;
        TouchPlacement();
    }
    Vec3 GetPosition() const;
    void SetPosition(Vec3 position);
    /// The same, for a node whose parent's placement `parent` holds (taken of this node's parent
    /// and true still): many siblings are placed without walking up the tree for each.
    Vec3 GetPosition(const ParentPlacement &parent) const
    {
        Vec3 lp = m_localPosition;
        if (m_rect)
        {
            const Vec2 xy = AnchorReference(parent) + m_rect->anchoredPosition;
            lp = {xy.x, xy.y, m_localPosition.z};
        }
        if (m_parent == nullptr)
        {
            return lp;
        }
        const Vec2 xy = parent.ToWorld(lp.XY());
        return {xy.x, xy.y, parent.m_worldZ + lp.z};
    }
    void SetPosition(Vec3 position, const ParentPlacement &parent)
    {
        if (m_parent == nullptr)
        {
            SetLocalPosition(position);
            return;
        }
        const Vec2 xy = parent.ToLocal(position.XY());
        const Vec3 local{xy.x, xy.y, position.z - parent.m_worldZ};
        if (m_rect)
        {
            m_rect->anchoredPosition = local.XY() - AnchorReference(parent);
        }
        m_localPosition = local;
        TouchPlacement();
    }
    /// World rotation about the view axis in degrees.
    float GetWorldAngle() const;
    Quat GetRotation() const;
    void SetRotation(Quat rotation);
    /// World scale (the product of the scales up the tree).
    Vec3 GetLossyScale() const;
    /// A point in this node's local space seen in world space, and back.
    Vec2 LocalToWorld(Vec2 local) const;
    Vec2 WorldToLocal(Vec2 world) const;

    /// The stamp of the last change to this node's own placement, rectangle or parent, from one clock
    /// shared by all nodes. A node's world placement can have changed since stamp T only if it or an
    /// ancestor has a stamp above T (the physics finds the nodes that game code moved this way).
    std::uint64_t GetPlacementStamp() const
    {
        return m_placementStamp;
    }
    /// The stamp of the latest placement change of any node.
    static std::uint64_t LatestPlacementStamp()
    {
        return s_placementClock;
    }

    // UI rectangle.
    bool HasRect() const
    {
        return m_rect.has_value();
    }
    /// Gives the node a rectangle (keeping its local position) if it has none.
    UiRect &EnsureRect();
    /// The rectangle; the node must have one.
    const UiRect &GetRect() const
    {
        return *m_rect;
    }
    /// Counts as a placement change: the caller may move or resize the rectangle.
    UiRect &GetRect()
    {
        TouchPlacement();
        return *m_rect;
    }
    Vec2 GetAnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);
    Vec3 GetAnchoredPosition3D() const;
    void SetAnchoredPosition3D(Vec3 position);
    Vec2 GetSizeDelta() const;
    void SetSizeDelta(Vec2 size);
    /// The rectangle's actual size: size delta plus the anchors' share of the parent's size.
    Vec2 GetRectSize() const;
    /// The rectangle's lower-left corner relative to the node's own pivot point.
    Vec2 GetRectMin() const;

    // Components.
    template <class T, class... Args> T &AddComponent(Args &&...args)
    {
        auto component = T::template Make<T>(std::forward<Args>(args)...); // Component::Make
        T &ref = *component;
        AttachComponent(std::move(component));
        return ref;
    }
    /// The first component of type `T`, or null. A component whose destruction was requested
    /// is still found until the end of the frame. The answer is kept per type until a component is
    /// added or removed, so asking again (a contact handler asking for the other node's part) is cheap.
    template <class T> T *GetComponent() const
    {
        const void *key = TypeKey<T>();
        for (const LookupEntry &entry : m_lookup)
        {
            if (entry.type == key)
            {
                return static_cast<T *>(entry.found);
            }
        }
        T *found = nullptr;
        for (const auto &c : m_components)
        {
            if (auto *t = dynamic_cast<T *>(c.get()))
            {
                found = t;
                break;
            }
        }
        m_lookup.push_back({key, static_cast<void *>(found)});
        return found;
    }
    template <class T> std::vector<T *> GetComponents() const
    {
        std::vector<T *> out;
        for (const auto &c : m_components)
        {
            if (auto *t = dynamic_cast<T *>(c.get()))
            {
                out.push_back(t);
            }
        }
        return out;
    }
    /// Depth first with this node first.
    template <class T> T *GetComponentInChildren(bool includeInactive = false) const
    {
        T *found = nullptr;
        VisitDepthFirst(includeInactive,
                        [&](const Node &n)
                        {
                            found = n.GetComponent<T>();
                            return found == nullptr;
                        });
        return found;
    }
    template <class T> std::vector<T *> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T *> out;
        VisitDepthFirst(includeInactive,
                        [&](const Node &n)
                        {
                            for (T *t : n.GetComponents<T>())
                            {
                                out.push_back(t);
                            }
                            return true;
                        });
        return out;
    }
    template <class T> T *GetComponentInParent() const
    {
        for (const Node *n = this; n != nullptr; n = n->m_parent)
        {
            if (T *t = n->GetComponent<T>())
            {
                return t;
            }
        }
        return nullptr;
    }
    std::size_t ComponentCount() const
    {
        return m_components.size();
    }
    Component *GetComponentAt(std::size_t index) const
    {
        return index < m_components.size() ? m_components[index].get() : nullptr;
    }
    /// The node's components that hear its contacts, in component order.
    struct ContactListener
    {
        Component *component;
        ContactHandler *handler;
    };
    const std::vector<ContactListener> &GetContactListeners() const
    {
        return m_contactListeners;
    }

    /// Calls `visit` on this node and its descendants, depth first; `visit` returns false to stop.
    /// Inactive subtrees are skipped unless `includeInactive`.
    template <class F> bool VisitDepthFirst(bool includeInactive, F &&visit) const
    {
        if (!includeInactive && !m_activeInHierarchy)
        {
            return true;
        }
        if (!visit(*this))
        {
            return false;
        }
        for (const auto &child : m_children)
        {
            if (!child->VisitDepthFirst(includeInactive, visit))
            {
                return false;
            }
        }
        return true;
    }

  private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    friend class TemplateInstantiator;
    friend class ParentPlacement;
    friend class PhysicsWorld;

    explicit Node(std::string name);
    static Node &CreateDetached(std::string name, Node *parent, Scene &scene, bool activate);
    void AttachComponent(std::unique_ptr<Component> component);
    bool IsAttachedRoot() const;
    void RefreshActiveInHierarchy(bool parentActive);
    Vec2 ParentRectSize() const;
    Vec2 AnchorReference() const;
    Vec2 AnchorReference(const ParentPlacement &parent) const
    {
        if (m_parent == nullptr || !parent.m_parentHasRect)
        {
            return {};
        }
        return ParentPlacement::AnchorReference(parent.m_parentSize, parent.m_parentPivot, *m_rect);
    }
    /// This node's own link of the placement chain.
    ParentPlacement::Link OwnLink() const;
    std::unique_ptr<Node> DetachFromParent();
    void TouchPlacement()
    {
        m_placementStamp = ++s_placementClock;
    }

    static std::uint64_t s_placementClock;

    /// One address per type, for the component lookup.
    template <class T> static const void *TypeKey()
    {
        static const char key = 0;
        return &key;
    }
    struct LookupEntry
    {
        const void *type;
        void *found; // a T*, or null for "none"
    };
    /// Forgets the lookup answers: the components changed.
    void ComponentsChanged(const Component *removed);

    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false;
    bool m_dontDestroyOnLoad = false;
    // What placing a node reads and writes, together: the physics places many nodes each step.
    Node *m_parent = nullptr;
    std::uint64_t m_placementStamp = 0; // next to m_parent: walked together up the tree
    Vec3 m_localPosition;
    std::optional<UiRect> m_rect;
    Vec3 m_localEuler;
    Vec3 m_localScale{1.0f, 1.0f, 1.0f};
    Scene *m_scene = nullptr;
    std::vector<std::unique_ptr<Node>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    mutable std::vector<LookupEntry> m_lookup;
    std::vector<ContactListener> m_contactListeners;
    PhysicsBody *m_physicsBody = nullptr; // the PhysicsWorld's body of this node, while it has one
};

} // namespace engine
