#pragma once

namespace platform
{

/// Which thread is the game's main thread. Code that other threads may call (the reporters) uses
/// it to leave the main thread's state alone.
class MainThread
{
  public:
    /// The calling thread becomes the main thread.
    static void Mark();
    /// True on the main thread, and on every thread while none is marked.
    static bool IsMain();
};

} // namespace platform
