#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine
{

using RoutineId = std::uint64_t;

/// What a suspended routine waits for.
struct RoutineWait
{
    enum class Kind
    {
        NextFrame,
        GameSeconds,
        RealSeconds,
        Until,
    };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;
    std::function<bool()> condition;
};

/// A routine: a coroutine that a component starts and the engine resumes once per frame
/// as its waits say. `co_await WaitForSeconds(1)` waits game time, `WaitForSecondsRealtime` real time,
/// `NextFrame()` one frame, `WaitUntil(f)` until `f` returns true.
class Routine
{
  public:
    struct promise_type
    {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept
        {
            return {};
        }
        std::suspend_always final_suspend() noexcept
        {
            return {};
        }
        void return_void()
        {
        }
        void unhandled_exception()
        {
            error = std::current_exception();
        }
    };

    Routine() = default;
    Routine(Routine &&other) noexcept : m_handle(std::exchange(other.m_handle, {}))
    {
    }
    Routine &operator=(Routine &&other) noexcept
    {
        if (this != &other)
        {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine &) = delete;
    Routine &operator=(const Routine &) = delete;
    ~Routine()
    {
        Reset();
    }

    bool IsValid() const
    {
        return static_cast<bool>(m_handle);
    }
    bool IsDone() const
    {
        return !m_handle || m_handle.done();
    }
    /// Runs the routine up to its next wait.
    void Resume()
    {
        m_handle.resume();
    }
    const RoutineWait &Wait() const
    {
        return m_handle.promise().wait;
    }
    std::exception_ptr Error() const
    {
        return m_handle ? m_handle.promise().error : nullptr;
    }

  private:
    explicit Routine(std::coroutine_handle<promise_type> handle) : m_handle(handle)
    {
    }
    void Reset()
    {
        if (m_handle)
        {
            m_handle.destroy();
            m_handle = {};
        }
    }

    std::coroutine_handle<promise_type> m_handle;
};

namespace detail
{
struct WaitAwaiter
{
    RoutineWait wait;
    bool await_ready() const noexcept
    {
        return false;
    }
    void await_suspend(std::coroutine_handle<Routine::promise_type> handle)
    {
        handle.promise().wait = std::move(wait);
    }
    void await_resume() const noexcept
    {
    }
};
} // namespace detail

/// Waits `seconds` of game time (scaled by the time scale).
inline detail::WaitAwaiter WaitForSeconds(double seconds)
{
    return {{RoutineWait::Kind::GameSeconds, seconds, {}}};
}
/// Waits `seconds` of real time (the time scale does not apply).
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds)
{
    return {{RoutineWait::Kind::RealSeconds, seconds, {}}};
}
/// Waits until the next frame.
inline detail::WaitAwaiter NextFrame()
{
    return {{RoutineWait::Kind::NextFrame, 0.0, {}}};
}
/// Waits until `condition` returns true; it is checked once per frame.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition)
{
    return {{RoutineWait::Kind::Until, 0.0, std::move(condition)}};
}

} // namespace engine
