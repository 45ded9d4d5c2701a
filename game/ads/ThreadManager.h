#pragma once

#include "core/SingletonGetMono.h"

#include <cstddef>
#include <functional>

/// Hands work from other threads (the ad SDK's callbacks) to the main thread. Work posted from the
/// main thread runs at once; work from elsewhere waits in a queue of which one action runs per frame,
/// oldest first.
///
/// Other threads reach it through the static Post, never through Instance(): a component handle may
/// only be resolved on the main thread. Work handed over should capture handles (`engine::Ref`), so
/// that what was destroyed meanwhile is simply absent when the work runs.
class ThreadManager : public SingletonGetMono<ThreadManager>
{
  public:
    using Action = std::function<void()>;

    /// Runs `action` on the main thread: now when called there, else in a coming frame. Safe from
    /// any thread, also while the main thread runs queued work.
    void runOnMainThread(Action action);
    /// The same without the component: what the ad SDK's thread calls. Until a ThreadManager has
    /// been created, everything waits in the queue.
    static void Post(Action action);
    /// Actions queued and not run yet.
    static std::size_t Pending();
    /// Back to a fresh start's state: part of the game's teardown (Game).
    static void ResetRunState();

  protected:
    void Awake() override;
    void Update() override;
};
