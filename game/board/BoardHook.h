#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

/// A game-wide hook of the board: a list of handlers raised in the order they were added.
/// A handler may add or remove handlers (itself included) while the hook is being raised; one
/// added meanwhile runs from the next raise on, one removed meanwhile is skipped.
template <class... Args> class BoardHook
{
  public:
    using Handler = std::function<void(Args...)>;
    using HandlerId = std::uint64_t;

    /// Adds `handler` at the end; the id removes it again.
    HandlerId Add(Handler handler)
    {
        const HandlerId id = ++m_nextId;
        m_handlers.push_back({id, std::move(handler)});
        return id;
    }
    void Remove(HandlerId id)
    {
        for (auto &entry : m_handlers)
        {
            if (entry.id == id)
            {
                entry.id = 0;
                m_dirty = true;
            }
        }
        Compact();
    }
    void Clear()
    {
        for (auto &entry : m_handlers)
        {
            entry.id = 0;
        }
        m_dirty = true;
        Compact();
    }
    bool HasHandlers() const
    {
        for (const auto &entry : m_handlers)
        {
            if (entry.id != 0)
            {
                return true;
            }
        }
        return false;
    }
    /// Calls every handler in order of addition; without handlers it does nothing.
    void Raise(Args... args)
    {
        const std::size_t count = m_handlers.size();
        ++m_raising;
        for (std::size_t i = 0; i < count; ++i)
        {
            if (m_handlers[i].id == 0)
            {
                continue;
            }
            // Copied so that a handler removing itself does not destroy the function it runs in.
            Handler handler = m_handlers[i].handler;
            handler(args...);
        }
        --m_raising;
        Compact();
    }

  private:
    struct Entry
    {
        HandlerId id;
        Handler handler;
    };
    void Compact()
    {
        if (m_raising == 0 && m_dirty)
        {
            std::erase_if(m_handlers, [](const Entry &e) { return e.id == 0; });
            m_dirty = false;
        }
    }

    std::vector<Entry> m_handlers;
    HandlerId m_nextId = 0;
    int m_raising = 0;
    bool m_dirty = false;
};

/// A hook that holds one handler: setting it replaces the previous one.
template <class... Args> class BoardSlot
{
  public:
    using Handler = std::function<void(Args...)>;

    void Set(Handler handler)
    {
        m_handler = std::move(handler);
    }
    void Clear()
    {
        m_handler = nullptr;
    }
    bool HasHandler() const
    {
        return static_cast<bool>(m_handler);
    }
    /// Calls the handler if one is set.
    void Raise(Args... args)
    {
        if (m_handler)
        {
            Handler handler = m_handler;
            handler(args...);
        }
    }

  private:
    Handler m_handler;
};
