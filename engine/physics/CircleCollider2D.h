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
    void CreateFixtures(b2Body &body, b2FixtureDef &def, ShapeScale scale) override;
    bool UpdateFixtures(const std::vector<b2Fixture *> &fixtures, ShapeScale scale) override;

  private:
    float ScaledRadius(ShapeScale scale) const;

    float m_radius = 50.0f;
};

} // namespace engine
