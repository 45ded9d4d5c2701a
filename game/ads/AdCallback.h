#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

/// One callback field of an ad wrapper: a list of handlers that the main thread replaces and the ad
/// SDK's thread calls. Every access is guarded; a call runs a copy of the list outside the lock, so a
/// handler may clear or replace the field it was called from.
template <class... Args> class AdCallback
{
  public:
    using Handler = std::function<void(Args...)>;

    /// Replaces every handler by `handler` (an empty one clears the field).
    void Set(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handlers.clear();
        if (handler)
        {
            m_handlers.push_back(std::move(handler));
        }
    }
    /// Adds `handler` after the ones already there.
    void Append(Handler handler)
    {
        if (!handler)
        {
            return;
        }
        std::lock_guard lock(m_mutex);
        m_handlers.push_back(std::move(handler));
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_handlers.clear();
    }
    bool IsSet() const
    {
        std::lock_guard lock(m_mutex);
        return !m_handlers.empty();
    }
    /// Calls every handler in order; nothing when the field is clear.
    template <class... Call> void operator()(Call &&...args) const
    {
        Run(Copy(), std::forward<Call>(args)...);
    }
    /// Clears the field and calls what was in it: of two threads that race to call, one gets the
    /// handlers and the other nothing.
    template <class... Call> void TakeAndCall(Call &&...args)
    {
        std::vector<Handler> taken;
        {
            std::lock_guard lock(m_mutex);
            taken.swap(m_handlers);
        }
        Run(taken, std::forward<Call>(args)...);
    }

  private:
    std::vector<Handler> Copy() const
    {
        std::lock_guard lock(m_mutex);
        return m_handlers;
    }
    template <class... Call> static void Run(const std::vector<Handler> &handlers, Call &&...args)
    {
        for (const Handler &handler : handlers)
        {
            handler(args...);
        }
    }

    mutable std::mutex m_mutex;
    std::vector<Handler> m_handlers;
};
