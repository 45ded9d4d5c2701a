#pragma once

#include "core/SingletonGetMono.h"

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

/// Hands work from other threads (the ad SDK's callbacks) to the main thread. Work posted from the
/// main thread runs at once; work from elsewhere waits in a queue of which one action runs per frame,
/// oldest first.
class ThreadManager : public SingletonGetMono<ThreadManager>
{
  public:
    using Action = std::function<void()>;

    /// Runs `action` on the main thread: now when called there, else in a coming frame. Safe from
    /// any thread, also while the main thread runs queued work.
    void runOnMainThread(Action action);
    /// Actions queued and not run yet.
    std::size_t Pending() const;

  protected:
    void Awake() override;
    void Update() override;

  private:
    mutable std::mutex m_mutex;
    std::deque<Action> queue;
    std::thread::id mainThreadId;
};
