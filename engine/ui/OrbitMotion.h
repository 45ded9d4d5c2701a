#pragma once

#include "engine/Component.h"

namespace engine
{

/// Moves its node round a circle about where it started, on game time: gives trails and effects
/// something to follow in showcases and tests without an animation system.
class OrbitMotion : public Component
{
  public:
    float GetRadius() const
    {
        return m_radius;
    }
    void SetRadius(float radius)
    {
        m_radius = radius;
    }
    /// Degrees per second, counter-clockwise.
    float GetSpeed() const
    {
        return m_speed;
    }
    void SetSpeed(float degreesPerSecond)
    {
        m_speed = degreesPerSecond;
    }

    void Deserialize(TemplateReader &reader) override;

  protected:
    void Awake() override;
    void Update() override;

  private:
    void Place();

    float m_radius = 100.0f;
    float m_speed = 180.0f;
    float m_angle = 0.0f; ///< degrees
    float m_centerX = 0.0f;
    float m_centerY = 0.0f;
};

} // namespace engine
