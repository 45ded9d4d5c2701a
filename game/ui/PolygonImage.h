#pragma once

#include "engine/Ref.h"
#include "engine/ui/Image.h"
#include "ui/PolygonCollider.h"

#include <span>

/// An image whose clickable area is the polygon of its node's collider.
class PolygonImage : public engine::Image
{
  public:
    engine::Ref<PolygonCollider> mCollider;

    bool IsRaycastLocationValid(engine::Vec2 worldPoint) const override;
    /// Even-odd test of `p` against the polygon moved by the node's world position (rotation and
    /// scale are not applied). An empty polygon contains nothing.
    bool ContainsPoint(std::span<const engine::Vec2> polyPoints, engine::Vec2 p) const;

  protected:
    void Awake() override;
};
