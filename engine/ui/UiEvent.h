#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine
{

/// A widget's event: a list of callbacks raised in the order they were added.
///
/// A callback may add or remove callbacks, or destroy the widget that owns the event, while the event
/// is raised: the raise walks a snapshot, skips callbacks removed meanwhile, starts none added meanwhile,
/// and stops once the event itself is gone.
template <class... Args> class UiEvent
{
  public:
    using Callback = std::function<void(Args...)>;
    using ListenerId = std::uint64_t;

    UiEvent() = default;
    ~UiEvent()
    {
        m_state->alive = false;
    }
    UiEvent(const UiEvent &) = delete;
    UiEvent &operator=(const UiEvent &) = delete;

    ListenerId AddListener(Callback callback)
    {
        const ListenerId id = m_state->nextId++;
        m_state->listeners.push_back({id, std::make_shared<Callback>(std::move(callback))});
        return id;
    }
    void RemoveListener(ListenerId id)
    {
        std::erase_if(m_state->listeners, [id](const Entry &e) { return e.id == id; });
    }
    void RemoveAllListeners()
    {
        m_state->listeners.clear();
    }
    std::size_t ListenerCount() const
    {
        return m_state->listeners.size();
    }

    void Invoke(Args... args) const
    {
        // Held here so that the list outlives an owner destroyed by one of its callbacks.
        const std::shared_ptr<State> state = m_state;
        const std::vector<Entry> snapshot = state->listeners;
        for (const Entry &entry : snapshot)
        {
            if (!state->alive)
            {
                return; // the owner went away with one of the callbacks
            }
            const bool live = std::any_of(state->listeners.begin(), state->listeners.end(),
                                          [&](const Entry &e) { return e.id == entry.id; });
            if (live && *entry.callback)
            {
                (*entry.callback)(args...);
            }
        }
    }

  private:
    struct Entry
    {
        ListenerId id;
        std::shared_ptr<Callback> callback;
    };
    struct State
    {
        std::vector<Entry> listeners;
        ListenerId nextId = 1;
        bool alive = true;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace engine
