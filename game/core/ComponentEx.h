#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"

#include <string_view>
#include <type_traits>

/// Helpers on nodes and components: get-or-add, finding a named widget in a skin, and chaining
/// placement setters (each setter writes one property and returns the same component).
class ComponentEx
{
  public:
    /// The node's `T`, added when it has none.
    template <class T> static T &GetOrAddComponent(engine::Node &node)
    {
        if (T *existing = node.GetComponent<T>())
        {
            return *existing;
        }
        return node.AddComponent<T>();
    }
    /// For the node that carries `component` (the engine keeps placement on the node, so a placement
    /// handle is the node itself and takes the overload above).
    template <class T> static T &GetOrAddComponent(engine::Component &component)
    {
        return GetOrAddComponent<T>(component.GetNode());
    }

    /// The first `T` on `root` or below, inactive ones included, depth first with `root` first, whose
    /// node is named exactly `name`; null when none. With `T` = engine::Node, the node itself.
    template <class T> static T *SeachTrs(engine::Node &root, std::string_view name)
    {
        T *found = nullptr;
        root.VisitDepthFirst(true,
                             [&](const engine::Node &node)
                             {
                                 if (node.GetName() == name)
                                 {
                                     if constexpr (std::is_same_v<T, engine::Node>)
                                     {
                                         found = const_cast<engine::Node *>(&node);
                                     }
                                     else
                                     {
                                         found = node.GetComponent<T>();
                                     }
                                 }
                                 return found == nullptr;
                             });
        return found;
    }
    template <class T> static T *SeachTrs(engine::Component &root, std::string_view name)
    {
        return SeachTrs<T>(root.GetNode(), name);
    }

    // Placement accessors, for a component (through its node) or a node: world position and rotation,
    // local position, rotation, Euler angles and scale on the node; the anchored positions on its UI
    // rectangle. Each setter returns its first argument, so that calls chain.
    template <class C> static C &position(C &c, engine::Vec3 v)
    {
        NodeOf(c).SetPosition(v);
        return c;
    }
    template <class C> static engine::Vec3 position(const C &c)
    {
        return NodeOf(c).GetPosition();
    }
    template <class C> static C &rotation(C &c, engine::Quat q)
    {
        NodeOf(c).SetRotation(q);
        return c;
    }
    template <class C> static engine::Quat rotation(const C &c)
    {
        return NodeOf(c).GetRotation();
    }
    template <class C> static C &localPosition(C &c, engine::Vec3 v)
    {
        NodeOf(c).SetLocalPosition(v);
        return c;
    }
    template <class C> static engine::Vec3 localPosition(const C &c)
    {
        return NodeOf(c).GetLocalPosition();
    }
    template <class C> static C &localRotation(C &c, engine::Quat q)
    {
        NodeOf(c).SetLocalRotation(q);
        return c;
    }
    template <class C> static engine::Quat localRotation(const C &c)
    {
        return NodeOf(c).GetLocalRotation();
    }
    template <class C> static C &localEulerAngles(C &c, engine::Vec3 v)
    {
        NodeOf(c).SetLocalEulerAngles(v);
        return c;
    }
    template <class C> static C &localEulerAngles(C &c, float x, float y, float z)
    {
        return localEulerAngles(c, engine::Vec3{x, y, z});
    }
    template <class C> static engine::Vec3 localEulerAngles(const C &c)
    {
        return NodeOf(c).GetLocalEulerAngles();
    }
    template <class C> static C &localScale(C &c, engine::Vec3 v)
    {
        NodeOf(c).SetLocalScale(v);
        return c;
    }
    /// Scale (s, s, s).
    template <class C> static C &localScale(C &c, float s)
    {
        return localScale(c, engine::Vec3{s, s, s});
    }
    template <class C> static C &localScale(C &c, float x, float y, float z)
    {
        return localScale(c, engine::Vec3{x, y, z});
    }
    template <class C> static engine::Vec3 localScale(const C &c)
    {
        return NodeOf(c).GetLocalScale();
    }
    template <class C> static C &anchoredPosition3D(C &c, engine::Vec3 v)
    {
        NodeOf(c).SetAnchoredPosition3D(v);
        return c;
    }
    template <class C> static C &anchoredPosition3D(C &c, float x, float y, float z)
    {
        return anchoredPosition3D(c, engine::Vec3{x, y, z});
    }
    template <class C> static engine::Vec3 anchoredPosition3D(const C &c)
    {
        return NodeOf(c).GetAnchoredPosition3D();
    }
    template <class C> static C &anchoredPosition(C &c, engine::Vec2 v)
    {
        NodeOf(c).SetAnchoredPosition(v);
        return c;
    }
    template <class C> static engine::Vec2 anchoredPosition(const C &c)
    {
        return NodeOf(c).GetAnchoredPosition();
    }

  private:
    static engine::Node &NodeOf(engine::Node &node)
    {
        return node;
    }
    static const engine::Node &NodeOf(const engine::Node &node)
    {
        return node;
    }
    static engine::Node &NodeOf(const engine::Component &component)
    {
        return component.GetNode();
    }
};
