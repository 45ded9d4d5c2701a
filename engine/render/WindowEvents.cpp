/*
 * Passes each SDL event on, then turns quit and close into an engine quit, and focus or minimise
 * changes into a pause state that reaches the engine only when it changes.
 */
#include "engine/render/WindowEvents.h"

#include "engine/Engine.h"
#include "engine/SdlEvents.h"
#include "engine/ui/Screen.h"

#include <SDL.h>

namespace engine
{

void WindowEvents::Handle(Engine &engine, const SDL_Event &event)
{
    // Dispatched before any reaction, so listeners get the quit and focus events too, ahead of the
    // engine's response.
    SdlEvents::Dispatch(event);
    if (event.type == SDL_QUIT)
    {
        engine.Quit();
        return;
    }
    if (event.type != SDL_WINDOWEVENT)
    {
        return;
    }
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_CLOSE:
        engine.Quit();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        SetPaused(engine, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        SetPaused(engine, false);
        break;
    default:
        break;
    }
}

void WindowEvents::SetPaused(Engine &engine, bool paused)
{
    // Minimising also loses focus: tell the game once per change, not once per event.
    if (paused != m_paused)
    {
        m_paused = paused;
        engine.SetApplicationPaused(paused);
    }
}

} // namespace engine
