#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

#include <memory>
#include <string>

namespace engine
{

class Sprite;

/// A sprite (or a plain colour when there is none) stretched over its node's UI rectangle.
/// As a raycast target it catches pointer events.
class Image : public Component
{
  public:
    const std::shared_ptr<Sprite> &GetSprite() const
    {
        return m_sprite;
    }
    void SetSprite(std::shared_ptr<Sprite> sprite)
    {
        m_sprite = std::move(sprite);
    }
    Color GetColor() const
    {
        return m_color;
    }
    void SetColor(Color color)
    {
        m_color = color;
    }
    bool IsRaycastTarget() const
    {
        return m_raycastTarget;
    }
    void SetRaycastTarget(bool target)
    {
        m_raycastTarget = target;
    }
    /// Sets the rectangle's size to the sprite's pixel size.
    void SetNativeSize();

    void Deserialize(TemplateReader &reader) override;

  private:
    std::shared_ptr<Sprite> m_sprite;
    Color m_color;
    bool m_raycastTarget = true;
};

} // namespace engine
