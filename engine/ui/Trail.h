#pragma once

#include "engine/Math.h"
#include "engine/ui/EffectRenderer.h"

#include <deque>
#include <memory>

namespace engine
{

class Sprite;

/// A fading ribbon behind a moving node: the node's world positions of the last `time` seconds of
/// game time, drawn from the newest (start width and colour) to the oldest (end width and colour).
class Trail : public EffectRenderer
{
  public:
    struct Point
    {
        Vec2 position; ///< world position, UI units
        double time = 0.0;
    };

    /// Forgets every point, as after a teleport.
    void Clear();
    bool IsEmitting() const
    {
        return m_emitting;
    }
    /// While not emitting, no new points are added and the old ones fade out.
    void SetEmitting(bool emitting)
    {
        m_emitting = emitting;
    }
    /// The recorded points, oldest first.
    const std::deque<Point> &GetPoints() const
    {
        return m_points;
    }
    /// Seconds a point stays.
    float GetTime() const
    {
        return m_time;
    }
    void SetTime(float seconds)
    {
        m_time = seconds > 0.0f ? seconds : 0.0f;
    }
    const std::shared_ptr<Sprite> &GetSprite() const
    {
        return m_sprite;
    }
    void SetSprite(std::shared_ptr<Sprite> sprite)
    {
        m_sprite = std::move(sprite);
    }
    Color GetStartColor() const
    {
        return m_startColor;
    }
    void SetStartColor(Color color)
    {
        m_startColor = color;
    }
    Color GetEndColor() const
    {
        return m_endColor;
    }
    void SetEndColor(Color color)
    {
        m_endColor = color;
    }
    float GetStartWidth() const
    {
        return m_startWidth;
    }
    float GetEndWidth() const
    {
        return m_endWidth;
    }
    void SetWidths(float start, float end)
    {
        m_startWidth = start;
        m_endWidth = end;
    }
    /// The game time the trail's ages are measured against (the last frame it saw).
    double GetNow() const
    {
        return m_now;
    }

    void Deserialize(TemplateReader &reader) override;

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void Record();

    std::shared_ptr<Sprite> m_sprite;
    Color m_startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float m_time = 0.4f;
    float m_startWidth = 40.0f;
    float m_endWidth = 0.0f;
    float m_minVertexDistance = 8.0f; ///< UI units the node moves before a new point is kept
    bool m_emitting = true;
    std::deque<Point> m_points;
    double m_now = 0.0;
};

} // namespace engine
