#pragma once

#include "engine/physics/Collider2D.h"

namespace engine
{

/// A circle; its radius in UI units is scaled by the larger of the node's world scale axes.
class CircleCollider2D final : public Collider2D
{
  public:
    float GetRadius() const
    {
        return m_radius;
    }
    void SetRadius(float radius);

    void Deserialize(TemplateReader &reader) override;

  protected:
    std::vector<Shape> Shapes(ShapeScale scale) const override;

  private:
    float m_radius = 50.0f;
};

} // namespace engine
