/*
 * Keeps one process-wide list of listeners and calls them with the events passed to Dispatch. The
 * list is copied per event, so a listener added during delivery is not called for that same event.
 */
#include "engine/SdlEvents.h"

#include "engine/StaticReset.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace engine
{

namespace
{
struct Listeners
{
    std::vector<std::pair<SdlEvents::ListenerId, SdlEvents::Listener>> list;
    SdlEvents::ListenerId nextId = 1;
};

Listeners &State()
{
    static Listeners state;
    // Registered once, on first use. The reset leaves nextId alone, so an id from before it cannot
    // match a later listener.
    static const bool registered = StaticReset::Register([] { state.list.clear(); });
    (void)registered;
    return state;
}
} // namespace

SdlEvents::ListenerId SdlEvents::Subscribe(Listener listener)
{
    Listeners &state = State();
    const ListenerId id = state.nextId++;
    state.list.emplace_back(id, std::move(listener));
    return id;
}

void SdlEvents::Unsubscribe(ListenerId id)
{
    std::erase_if(State().list, [id](const auto &entry) { return entry.first == id; });
}

void SdlEvents::Dispatch(const SDL_Event &event)
{
    // A copy: a listener may subscribe or unsubscribe while the event is delivered.
    const auto listeners = State().list;
    for (const auto &entry : listeners)
    {
        entry.second(event);
    }
}

} // namespace engine
