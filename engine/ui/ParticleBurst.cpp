/*
 * Simulates bursts of particles on the CPU. Play emits a burst, and Update then passes each
 * frame's time to Advance, which moves and ages the particles, drops the expired ones and, when
 * looping, emits again. Simulate drives the same Advance in small steps, which OnEnable uses for
 * prewarming. Randomness comes from one generator state that is reset to the seed on automatic
 * play, so the order of draws is part of the look.
 */
#include "engine/ui/ParticleBurst.h"

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TemplateReader.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
} // namespace

void ParticleBurst::Play()
{
    if (m_paused)
    {
        m_paused = false;
        return;
    }
    m_playing = true;
    m_sinceBurst = 0.0f;
    Emit();
}

void ParticleBurst::Pause()
{
    if (m_playing)
    {
        m_paused = true;
    }
}

void ParticleBurst::Stop()
{
    m_particles.clear();
    m_playing = false;
    m_paused = false;
}

bool ParticleBurst::IsPlaying() const
{
    return m_playing && !m_paused;
}

void ParticleBurst::Simulate(float seconds)
{
    constexpr float kStep = 1.0f / 30.0f;
    // Advance emits at most one burst per call, so short steps also keep looping bursts from being
    // skipped. It ignores time while stopped or paused, so Simulate then has no effect.
    while (seconds > 0.0f)
    {
        const float dt = std::min(seconds, kStep);
        Advance(dt);
        seconds -= dt;
    }
}

Color ParticleBurst::ColorAt(float t) const
{
    return {Lerp(m_startColor.r, m_endColor.r, t), Lerp(m_startColor.g, m_endColor.g, t),
            Lerp(m_startColor.b, m_endColor.b, t), Lerp(m_startColor.a, m_endColor.a, t)};
}

float ParticleBurst::SizeAt(const Particle &particle, float t) const
{
    return Lerp(m_startSize, m_endSize, t) * particle.size;
}

void ParticleBurst::OnEnable()
{
    if (m_playOnEnable)
    {
        m_random = m_seed; // the same look every time it plays on its own
        Play();
        if (m_prewarm > 0.0f)
        {
            Simulate(m_prewarm);
        }
    }
}

void ParticleBurst::Update()
{
    if (IsPlaying())
    {
        Advance(m_unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
    }
}

void ParticleBurst::Emit()
{
    // One allocation for the burst rather than one per doubling; growth stays geometric for looping bursts.
    const std::size_t needed = m_particles.size() + static_cast<std::size_t>(std::max(m_count, 0));
    if (needed > m_particles.capacity())
    {
        m_particles.reserve(std::max(needed, 2 * m_particles.capacity()));
    }
    for (int i = 0; i < m_count; ++i)
    {
        Particle p;
        // The spread is centred on the direction: 90 with a spread of 60 gives angles from 60 up
        // to 120 degrees.
        const float angle = (m_direction + (Random01() - 0.5f) * m_spread) * kDegToRad;
        // Jitter only slows: speed 500 with jitter 0.5 gives between 250 and 500.
        const float speed = m_speed * (1.0f - m_speedJitter * Random01());
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The floor keeps the lifetime above zero even with a jitter of 1 or more.
        p.lifetime = std::max(0.01f, m_lifetime * (1.0f - m_lifetimeJitter * Random01()));
        // A size factor from 0.6 up to 1.4.
        p.size = 0.6f + 0.8f * Random01();
        p.spin = (Random01() * 2.0f - 1.0f) * m_maxSpin;
        p.angle = Random01() * 360.0f;
        m_particles.push_back(p);
    }
}

void ParticleBurst::Advance(float dt)
{
    if (!m_playing || m_paused || dt <= 0.0f)
    {
        return;
    }
    // Exponential damping does not depend on how time is divided: with drag 2, half a second
    // leaves about 37% of the speed, in one step or many.
    const float damping = std::exp(-m_drag * dt);
    for (Particle &p : m_particles)
    {
        p.age += dt;
        p.velocity = (p.velocity + m_gravity * dt) * damping;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
    }
    // Expired particles go before a new burst is emitted, so fresh ones start at age 0 and are not
    // aged in this step.
    std::erase_if(m_particles, [](const Particle &p) { return p.age >= p.lifetime; });
    if (m_loop)
    {
        m_sinceBurst += dt;
        if (m_sinceBurst >= m_interval)
        {
            // Keeps the time beyond the interval so that the rhythm does not drift: 0.6 s at an
            // interval of 0.5 leaves 0.1. The lower bound avoids a remainder by zero, which would
            // be NaN.
            m_sinceBurst = std::fmod(m_sinceBurst, std::max(m_interval, 0.01f));
            Emit();
        }
    }
    else if (m_particles.empty())
    {
        // A single burst ends by itself with its last particle; a looping one keeps playing while
        // empty.
        m_playing = false;
    }
}

float ParticleBurst::Random01()
{
    // xorshift32: cheap, and the same seed gives the same burst.
    m_random ^= m_random << 13;
    m_random ^= m_random >> 17;
    m_random ^= m_random << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(m_random >> 8) / static_cast<float>(1u << 24);
}

void ParticleBurst::Deserialize(TemplateReader &reader)
{
    reader.ReadSprite("sprite", m_sprite);
    ReadSortingOrder(reader);
    reader.Read("startColor", m_startColor);
    reader.Read("endColor", m_endColor);
    int count = m_count;
    reader.Read("count", count);
    SetCount(count);
    reader.Read("lifetime", m_lifetime);
    reader.Read("lifetimeJitter", m_lifetimeJitter);
    reader.Read("speed", m_speed);
    reader.Read("speedJitter", m_speedJitter);
    reader.Read("drag", m_drag);
    reader.Read("gravity", m_gravity);
    reader.Read("startSize", m_startSize);
    reader.Read("endSize", m_endSize);
    reader.Read("direction", m_direction);
    reader.Read("spread", m_spread);
    reader.Read("maxSpin", m_maxSpin);
    reader.Read("interval", m_interval);
    reader.Read("loop", m_loop);
    reader.Read("playOnEnable", m_playOnEnable);
    reader.Read("unscaledTime", m_unscaledTime);
    reader.Read("prewarm", m_prewarm);
    int seed = static_cast<int>(m_seed);
    reader.Read("seed", seed);
    // Zero is replaced because xorshift never leaves a zero state, and every draw would then be 0.
    m_seed = seed == 0 ? 1u : static_cast<std::uint32_t>(seed);
    m_random = m_seed;
}

} // namespace engine
