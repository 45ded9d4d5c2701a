#include "ads/ThreadManager.h"

#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace
{

// The queue lives outside the component so that other threads reach it without resolving a handle.
struct MainQueue
{
    std::mutex mutex;
    std::deque<ThreadManager::Action> queue;
    std::optional<std::thread::id> mainThreadId;
};

MainQueue &Shared()
{
    static MainQueue state;
    return state;
}

} // namespace

void ThreadManager::Awake()
{
    SingletonGetMono<ThreadManager>::Awake();
    if (Instance() != this)
    {
        return; // a second ThreadManager neither registers nor drains
    }
    MainQueue &state = Shared();
    std::lock_guard lock(state.mutex);
    // The engine creates components on its own thread, which is the main thread.
    state.mainThreadId = std::this_thread::get_id();
}

void ThreadManager::runOnMainThread(Action action)
{
    Post(std::move(action));
}

void ThreadManager::Post(Action action)
{
    if (!action)
    {
        return;
    }
    MainQueue &state = Shared();
    {
        std::lock_guard lock(state.mutex);
        if (state.mainThreadId != std::this_thread::get_id())
        {
            state.queue.push_back(std::move(action));
            return;
        }
    }
    action();
}

std::size_t ThreadManager::Pending()
{
    MainQueue &state = Shared();
    std::lock_guard lock(state.mutex);
    return state.queue.size();
}

void ThreadManager::Update()
{
    if (Instance() != this)
    {
        return;
    }
    Action a;
    {
        MainQueue &state = Shared();
        std::lock_guard lock(state.mutex);
        if (state.queue.empty())
        {
            return;
        }
        a = std::move(state.queue.front());
        state.queue.pop_front();
    }
    // Run outside the lock: the action may post more work.
    a();
}

void ThreadManager::ResetRunState()
{
    MainQueue &state = Shared();
    std::lock_guard lock(state.mutex);
    state.queue.clear();
    state.mainThreadId.reset();
}
