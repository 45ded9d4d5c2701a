#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <vector>

/// A polygon on its node, in the node's units relative to the node's position: the clickable area of
/// a PolygonImage. It takes no part in the physics.
class PolygonCollider : public engine::Component
{
  public:
    std::vector<engine::Vec2> points;

    /// Field: "points": [[x, y], …].
    void Deserialize(engine::TemplateReader &reader) override;
};
