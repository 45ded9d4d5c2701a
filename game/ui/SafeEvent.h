#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/// A multicast event whose subscribing and unsubscribing are safe from any thread. Raising calls a
/// snapshot of the handlers, so a handler may unsubscribe itself; raising without handlers does nothing.
template <class... Args> class SafeEvent
{
  public:
    using Handler = std::function<void(Args...)>;
    using HandlerId = std::uint64_t;

    HandlerId Subscribe(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        const HandlerId id = ++m_nextId;
        m_handlers.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    void Unsubscribe(HandlerId id)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_handlers, [id](const Entry &e) { return e.id == id; });
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_handlers.clear();
    }
    bool HasHandlers() const
    {
        std::lock_guard lock(m_mutex);
        return !m_handlers.empty();
    }
    void Raise(Args... args) const
    {
        std::vector<Entry> snapshot;
        {
            std::lock_guard lock(m_mutex);
            snapshot = m_handlers;
        }
        for (const Entry &entry : snapshot)
        {
            (*entry.handler)(args...);
        }
    }

  private:
    struct Entry
    {
        HandlerId id;
        std::shared_ptr<Handler> handler;
    };
    mutable std::mutex m_mutex;
    std::vector<Entry> m_handlers;
    HandlerId m_nextId = 0;
};
