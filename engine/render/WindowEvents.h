#pragma once

union SDL_Event;

namespace engine
{

class Engine;

/// What the window makes of SDL's events besides handing them on: closing quits the engine; losing
/// focus or being minimised pauses the application, getting focus back or being restored resumes it.
class WindowEvents
{
  public:
    /// Hands `event` to SdlEvents, then acts on it.
    void Handle(Engine &engine, const SDL_Event &event);
    bool IsPaused() const
    {
        return m_paused;
    }

  private:
    void SetPaused(Engine &engine, bool paused);

    bool m_paused = false;
};

} // namespace engine
