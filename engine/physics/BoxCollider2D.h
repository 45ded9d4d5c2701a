#pragma once

#include "engine/physics/Collider2D.h"

namespace engine
{

/// An axis-aligned box in the node's space (it turns with the node), for walls and floors.
class BoxCollider2D final : public Collider2D
{
  public:
    /// Width and height in UI units.
    Vec2 GetSize() const
    {
        return m_size;
    }
    void SetSize(Vec2 size);

    void Deserialize(TemplateReader &reader) override;

  protected:
    std::vector<Shape> Shapes(ShapeScale scale) const override;

  private:
    Vec2 m_size{100.0f, 100.0f};
};

} // namespace engine
