#pragma once

#include <atomic>
#include <functional>
#include <optional>

namespace engine
{

class Engine;

/// Drives an engine frame after frame until it quits, a frame count runs out, or a stop is requested.
class FrameLoop
{
  public:
    /// Steps the engine's virtual clock by 1/60 s per frame, as fast as the machine allows.
    static void RunStepped(Engine &engine, std::optional<long> frames);
    /// Runs on real time, capping the frame rate itself (offscreen drivers ignore vsync).
    /// `beforeFrame` runs ahead of each frame: the window pumps its events there.
    static void RunRealtime(Engine &engine, std::optional<long> frames, double framesPerSecond = 60.0,
                            const std::function<void()> &beforeFrame = {});
    /// Asks the running loop to quit the engine at the next frame; safe from a signal handler.
    static void RequestStop();
    static void InstallSignalHandlers();

  private:
    static bool TakeStop(Engine &engine);
    static std::atomic<bool> s_stopRequested;
};

} // namespace engine
