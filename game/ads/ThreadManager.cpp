#include "ads/ThreadManager.h"

#include "engine/ComponentRegistry.h"

ENGINE_REGISTER_COMPONENT(ThreadManager, "ThreadManager")

void ThreadManager::Awake()
{
    SingletonGetMono<ThreadManager>::Awake();
    // The engine creates components on its own thread, which is the main thread.
    mainThreadId = std::this_thread::get_id();
}

void ThreadManager::runOnMainThread(Action action)
{
    if (!action)
    {
        return;
    }
    if (std::this_thread::get_id() == mainThreadId)
    {
        action();
        return;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    queue.push_back(std::move(action));
}

std::size_t ThreadManager::Pending() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return queue.size();
}

void ThreadManager::Update()
{
    Action a;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (queue.empty())
        {
            return;
        }
        a = std::move(queue.front());
        queue.pop_front();
    }
    // Run outside the lock: the action may post more work.
    a();
}
