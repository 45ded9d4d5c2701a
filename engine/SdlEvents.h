#pragma once

#include <cstdint>
#include <functional>

union SDL_Event;

namespace engine
{

/// The hub between the window, which pumps SDL's events, and the services that read them (input).
/// Listeners run on the main thread in order of subscription.
class SdlEvents
{
  public:
    using Listener = std::function<void(const SDL_Event &)>;
    using ListenerId = std::uint64_t;

    static ListenerId Subscribe(Listener listener);
    static void Unsubscribe(ListenerId id);
    static void Dispatch(const SDL_Event &event);
};

} // namespace engine
