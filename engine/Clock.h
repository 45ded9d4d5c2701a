#pragma once

namespace engine
{

/// Where the frame loop gets real time from, in seconds on a monotonic scale.
class Clock
{
  public:
    virtual ~Clock() = default;
    virtual double Now() const = 0;
};

/// The machine's monotonic clock.
class SteadyClock final : public Clock
{
  public:
    double Now() const override;
};

/// A clock that only moves when told: tests, bots and headless runs step it.
class VirtualClock final : public Clock
{
  public:
    double Now() const override
    {
        return m_now;
    }
    void Advance(double seconds)
    {
        m_now += seconds;
    }

  private:
    double m_now = 0.0;
};

} // namespace engine
