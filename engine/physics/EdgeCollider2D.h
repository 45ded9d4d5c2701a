#pragma once

#include "engine/physics/Collider2D.h"

#include <vector>

namespace engine
{

/// An open line through points in the node's space (UI units), solid from both sides.
class EdgeCollider2D final : public Collider2D
{
  public:
    const std::vector<Vec2> &GetPoints() const
    {
        return m_points;
    }
    /// Needs two points or more; segments of no length are left out.
    void SetPoints(std::vector<Vec2> points);

    void Deserialize(TemplateReader &reader) override;

  protected:
    std::vector<Shape> Shapes(ShapeScale scale) const override;

  private:
    std::vector<Vec2> m_points{{-100.0f, 0.0f}, {100.0f, 0.0f}};
};

} // namespace engine
