#include "engine/FrameLoop.h"

#include "engine/Clock.h"
#include "engine/Engine.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace engine
{

std::atomic<bool> FrameLoop::s_stopRequested{false};

namespace
{
extern "C" void OnStopSignal(int /*signal*/)
{
    FrameLoop::RequestStop();
}
} // namespace

void FrameLoop::RequestStop()
{
    s_stopRequested.store(true);
}

void FrameLoop::InstallSignalHandlers()
{
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
}

bool FrameLoop::TakeStop(Engine &engine)
{
    if (s_stopRequested.exchange(false))
    {
        engine.Quit();
    }
    return engine.IsQuitting();
}

void FrameLoop::RunStepped(Engine &engine, std::optional<long> frames)
{
    for (long i = 0; !frames || i < *frames; ++i)
    {
        if (TakeStop(engine))
        {
            return;
        }
        engine.StepFrames(1);
    }
}

void FrameLoop::RunRealtime(Engine &engine, std::optional<long> frames, double framesPerSecond,
                            const std::function<void()> &beforeFrame)
{
    using clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
    auto next = clock::now();
    for (long i = 0; !frames || i < *frames; ++i)
    {
        if (beforeFrame)
        {
            beforeFrame();
        }
        if (TakeStop(engine))
        {
            return;
        }
        engine.Frame();
        next += period;
        const auto now = clock::now();
        if (next > now)
        {
            std::this_thread::sleep_until(next);
        }
        else
        {
            next = now; // fell behind: do not try to catch up with a burst
        }
    }
}

} // namespace engine
