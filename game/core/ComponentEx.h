#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"

#include <string_view>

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
    template <class T> static T &GetOrAddComponent(engine::Component &component)
    {
        return GetOrAddComponent<T>(component.GetNode());
    }

    /// The first `T` on `root` or below, inactive ones included, depth first with `root` first, whose
    /// node is named exactly `name`; null when none.
    template <class T> static T *SeachTrs(engine::Node &root, std::string_view name)
    {
        T *found = nullptr;
        root.VisitDepthFirst(true,
                             [&](const engine::Node &node)
                             {
                                 if (node.GetName() == name)
                                 {
                                     found = node.GetComponent<T>();
                                 }
                                 return found == nullptr;
                             });
        return found;
    }
    /// For a node type: the node itself.
    static engine::Node *SeachNode(engine::Node &root, std::string_view name);

    // Placement accessors: world position and rotation, local position, rotation, Euler angles and
    // scale on the node; the anchored positions on its UI rectangle.
    template <class C> static C &position(C &c, engine::Vec3 v)
    {
        c.GetNode().SetPosition(v);
        return c;
    }
    static engine::Vec3 position(const engine::Component &c)
    {
        return c.GetNode().GetPosition();
    }
    template <class C> static C &rotation(C &c, engine::Quat q)
    {
        c.GetNode().SetRotation(q);
        return c;
    }
    static engine::Quat rotation(const engine::Component &c)
    {
        return c.GetNode().GetRotation();
    }
    template <class C> static C &localPosition(C &c, engine::Vec3 v)
    {
        c.GetNode().SetLocalPosition(v);
        return c;
    }
    static engine::Vec3 localPosition(const engine::Component &c)
    {
        return c.GetNode().GetLocalPosition();
    }
    template <class C> static C &localRotation(C &c, engine::Quat q)
    {
        c.GetNode().SetLocalRotation(q);
        return c;
    }
    static engine::Quat localRotation(const engine::Component &c)
    {
        return c.GetNode().GetLocalRotation();
    }
    template <class C> static C &localEulerAngles(C &c, engine::Vec3 v)
    {
        c.GetNode().SetLocalEulerAngles(v);
        return c;
    }
    template <class C> static C &localEulerAngles(C &c, float x, float y, float z)
    {
        return localEulerAngles(c, engine::Vec3{x, y, z});
    }
    static engine::Vec3 localEulerAngles(const engine::Component &c)
    {
        return c.GetNode().GetLocalEulerAngles();
    }
    template <class C> static C &localScale(C &c, engine::Vec3 v)
    {
        c.GetNode().SetLocalScale(v);
        return c;
    }
    template <class C> static C &localScale(C &c, float s)
    {
        return localScale(c, engine::Vec3{s, s, s});
    }
    template <class C> static C &localScale(C &c, float x, float y, float z)
    {
        return localScale(c, engine::Vec3{x, y, z});
    }
    static engine::Vec3 localScale(const engine::Component &c)
    {
        return c.GetNode().GetLocalScale();
    }
    template <class C> static C &anchoredPosition3D(C &c, engine::Vec3 v)
    {
        c.GetNode().SetAnchoredPosition3D(v);
        return c;
    }
    template <class C> static C &anchoredPosition3D(C &c, float x, float y, float z)
    {
        return anchoredPosition3D(c, engine::Vec3{x, y, z});
    }
    static engine::Vec3 anchoredPosition3D(const engine::Component &c)
    {
        return c.GetNode().GetAnchoredPosition3D();
    }
    template <class C> static C &anchoredPosition(C &c, engine::Vec2 v)
    {
        c.GetNode().SetAnchoredPosition(v);
        return c;
    }
    static engine::Vec2 anchoredPosition(const engine::Component &c)
    {
        return c.GetNode().GetAnchoredPosition();
    }
};
