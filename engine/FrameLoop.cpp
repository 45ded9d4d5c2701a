/*
 * Paces engine frames and turns a stop signal into an orderly quit. The signal handler only sets a
 * shared atomic flag; the loop takes it between frames, so Quit runs on the loop's own thread.
 */
#include "engine/FrameLoop.h"

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/FrameStats.h"
#include "engine/render/Renderer.h"
#include "engine/web/WebRequests.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace engine
{

// Static, so a request made before Run starts is kept and ends its first pass.
std::atomic<bool> FrameLoop::s_stopRequested{false};

namespace
{
extern "C" void OnStopSignal(int /*signal*/)
{
    FrameLoop::RequestStop();
}

std::uint64_t FramesDrawn(Engine &engine)
{
    // FindService never creates a renderer, so measuring a headless run does not bring one into
    // being.
    const Renderer *renderer = engine.FindService<Renderer>();
    return renderer != nullptr ? renderer->GetStats().framesDrawn : 0;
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
    // The terminal closing: save and stop like any other stop asked for from outside.
    std::signal(SIGHUP, OnStopSignal);
}

bool FrameLoop::TakeStop(Engine &engine)
{
    // The exchange reads and clears in one step, so a request is used up here and does not stop a
    // later Run. A quit from elsewhere is caught by the return below.
    if (s_stopRequested.exchange(false))
    {
        engine.Quit();
    }
    return engine.IsQuitting();
}

void FrameLoop::Run(Engine &engine, const FrameLoopOptions &options)
{
    using clock = std::chrono::steady_clock;
    const bool capped = options.framesPerSecond > 0.0;
    const auto period =
        capped
            ? std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / options.framesPerSecond))
            : clock::duration::zero();
    auto next = clock::now();
    const double waitSeconds = capped ? 1.0 / options.framesPerSecond : 1.0 / 60.0;
    // With no frame count the loop is unbounded; a count of 0 runs nothing.
    for (long i = 0; !options.frames || i < *options.frames; ++i)
    {
        if (options.stepClock && options.awaitRepliesBetweenFrames)
        {
            auto &web = engine.GetService<WebRequests>();
            while (!web.AwaitReplies(waitSeconds))
            {
                if (options.beforeFrame)
                {
                    options.beforeFrame();
                }
                if (TakeStop(engine))
                {
                    return;
                }
            }
            next = clock::now(); // the wait is not a frame to catch up with
        }
        if (options.stats != nullptr)
        {
            // A stop taken after this skips End, so the abandoned frame gets no line.
            options.stats->Begin();
        }
        if (options.beforeFrame)
        {
            options.beforeFrame();
        }
        if (TakeStop(engine))
        {
            return;
        }
        const std::uint64_t drawnBefore = options.stats != nullptr ? FramesDrawn(engine) : 0;
        if (options.stepClock)
        {
            engine.StepFrames(1);
        }
        else
        {
            engine.Frame();
        }
        if (options.stats != nullptr)
        {
            options.stats->End(engine.GetTimeState().frameCount, FramesDrawn(engine) != drawnBefore);
        }
        if (!capped)
        {
            continue;
        }
        // Advancing from the last deadline, not from now, keeps the rate from drifting. At 50
        // frames per second the period is 20 ms: a 5 ms frame sleeps 15 ms, while a 30 ms frame is
        // 10 ms late, so the deadline resets to now.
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
