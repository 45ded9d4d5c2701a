/*
 * Feeds hand-made SDL events to WindowEvents and watches what reaches a component, the engine and
 * the SDL event subscribers. Focus and minimize events turn into pause calls, and a close event
 * makes the engine quit.
 */
#include "engine/render/WindowEvents.h"

#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/SdlEvents.h"
#include "support/EngineTest.h"

#include <SDL.h>

#include <vector>

namespace
{

class PauseProbe : public engine::Component
{
  public:
    // Keeps the order of the calls, so a repeated pause would show as an extra entry.
    std::vector<bool> pauses;
    int quits = 0;

  protected:
    void OnApplicationPause(bool paused) override
    {
        pauses.push_back(paused);
    }
    void OnApplicationQuit() override
    {
        ++quits;
    }
};

class WindowEventsTest : public testing_support::EngineTest
{
  protected:
    static SDL_Event WindowEvent(Uint8 kind)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        return e;
    }
};

TEST_F(WindowEventsTest, PausesOncePerChangeQuitsOnCloseAndHandsEverythingOn)
{
    auto &probe = engine::Node::Create("Probe").AddComponent<PauseProbe>();
    int dispatched = 0;
    engine::SdlEvents::Subscribe([&](const SDL_Event &) { ++dispatched; });
    engine::WindowEvents events;

    events.Handle(Eng(), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // Already paused by the lost focus, so this must not call the component again.
    events.Handle(Eng(), WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(events.IsPaused());
    events.Handle(Eng(), WindowEvent(SDL_WINDOWEVENT_RESTORED));
    events.Handle(Eng(), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Four events, but two changes of state.
    EXPECT_EQ(probe.pauses, (std::vector<bool>{true, false}));

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    events.Handle(Eng(), motion);
    EXPECT_FALSE(Eng().IsQuitting());
    events.Handle(Eng(), WindowEvent(SDL_WINDOWEVENT_CLOSE));
    EXPECT_TRUE(Eng().IsQuitting());
    EXPECT_EQ(probe.quits, 1);
    // Four focus and size events, the motion and the close: handled events are passed on too.
    EXPECT_EQ(dispatched, 6);
}

} // namespace
