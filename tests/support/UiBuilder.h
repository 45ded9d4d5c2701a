#pragma once

#include "engine/Math.h"
#include "engine/Node.h"

#include <stdexcept>
#include <string>

namespace testing_support
{

/// A canvas the size of the reference screen. Under `parent` it overrides sorting with `sortingOrder`.
engine::Node &MakeCanvas(const std::string &name, int sortingOrder = 0, engine::Node *parent = nullptr);
/// A UI node with a raycast-target image, `size` units large, centred `centre` units from its parent's centre.
engine::Node &MakeImage(engine::Node &parent, const std::string &name, engine::Vec2 centre,
                        engine::Vec2 size = {100.0f, 100.0f});
/// The screen point of a canvas point.
engine::Vec2 ScreenPoint(engine::Vec2 canvasPoint);

/// The node's `T`; a test error when it has none.
template <class T> T &ComponentOf(const engine::Node &node)
{
    T *component = node.GetComponent<T>();
    if (component == nullptr)
    {
        throw std::logic_error("no such component on " + node.GetName());
    }
    return *component;
}
/// The `T` of the descendant at `path`; a test error when either is missing.
template <class T> T &ComponentOf(const engine::Node &root, const std::string &path)
{
    const engine::Node *node = root.Find(path);
    if (node == nullptr)
    {
        throw std::logic_error("no node " + path + " under " + root.GetName());
    }
    return ComponentOf<T>(*node);
}

} // namespace testing_support
