#pragma once

#include "engine/Math.h"

#include <string>

namespace engine
{
class Node;
} // namespace engine

namespace testing_support
{

/// A canvas the size of the reference screen. Under `parent` it overrides sorting with `sortingOrder`.
engine::Node &MakeCanvas(const std::string &name, int sortingOrder = 0, engine::Node *parent = nullptr);
/// A UI node with a raycast-target image, `size` units large, centred `centre` units from its parent's centre.
engine::Node &MakeImage(engine::Node &parent, const std::string &name, engine::Vec2 centre,
                        engine::Vec2 size = {100.0f, 100.0f});
/// The screen point of a canvas point.
engine::Vec2 ScreenPoint(engine::Vec2 canvasPoint);

} // namespace testing_support
