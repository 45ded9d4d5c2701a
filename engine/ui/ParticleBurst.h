#pragma once

#include "engine/Math.h"
#include "engine/ui/EffectRenderer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine
{

class Sprite;

/// A burst of sprites that fly out from the node, slow down, shrink and fade. Particles live in the
/// node's own space, so they follow the node as it moves. Runs on game time unless told otherwise.
/// It plays by itself when enabled unless the template says "playOnEnable": false; a looping burst emits
/// again every "interval" seconds. The same "seed" gives the same burst.
class ParticleBurst : public EffectRenderer
{
  public:
    struct Particle
    {
        Vec2 position; ///< UI units from the node's pivot, in the node's space
        Vec2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        float spin = 0.0f;  ///< degrees per second
        float angle = 0.0f; ///< degrees
    };

    /// Emits a burst. While paused, resumes instead (without a new burst).
    void Play();
    /// Freezes the particles where they are; Play resumes.
    void Pause();
    /// Removes every particle and stops emitting.
    void Stop();
    /// Playing and not paused: particles are alive, or more bursts are due.
    bool IsPlaying() const;
    bool IsPaused() const
    {
        return m_paused;
    }
    /// Advances the particles by `seconds` now (in steps of at most 1/30 s), as if that time had passed.
    void Simulate(float seconds);

    const std::vector<Particle> &GetParticles() const
    {
        return m_particles;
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
    /// The colour of a particle at `t` of its life (0..1).
    Color ColorAt(float t) const;
    /// The size in UI units of a particle at `t` of its life, scaled by the particle's own size factor.
    float SizeAt(const Particle &particle, float t) const;

    int GetCount() const
    {
        return m_count;
    }
    void SetCount(int count)
    {
        m_count = count < 0 ? 0 : count;
    }
    bool IsLooping() const
    {
        return m_loop;
    }
    void SetLooping(bool loop)
    {
        m_loop = loop;
    }

    void Deserialize(TemplateReader &reader) override;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    void Emit();
    void Advance(float dt);
    float Random01();

    std::shared_ptr<Sprite> m_sprite;
    Color m_startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color m_endColor{1.0f, 1.0f, 1.0f, 0.0f};
    int m_count = 24;
    float m_lifetime = 0.8f;
    float m_lifetimeJitter = 0.3f; ///< share of the lifetime a particle may live less
    float m_speed = 500.0f;        ///< UI units per second at emission
    float m_speedJitter = 0.5f;    ///< share of the speed a particle may lack
    float m_drag = 2.0f;           ///< per second: velocity falls by e^(-drag·t)
    Vec2 m_gravity;                ///< UI units per second squared
    float m_startSize = 40.0f;
    float m_endSize = 10.0f;
    float m_direction = 90.0f; ///< degrees, 0 to the right, counter-clockwise
    float m_spread = 360.0f;   ///< degrees around the direction
    float m_maxSpin = 180.0f;
    float m_interval = 0.5f; ///< seconds between bursts when looping
    bool m_loop = false;
    bool m_playOnEnable = true;
    bool m_unscaledTime = false;
    float m_prewarm = 0.0f; ///< seconds simulated at once when playing on enable

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_paused = false;
    float m_sinceBurst = 0.0f;
    std::uint32_t m_seed = 1;
    std::uint32_t m_random = 1;
};

} // namespace engine
