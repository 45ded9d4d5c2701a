#include "engine/StaticReset.h"

#include <mutex>
#include <vector>

namespace engine
{

namespace
{
struct Registry
{
    // A slot registers on its first use, which may be on a writer thread (the storage status).
    std::mutex mutex;
    std::vector<std::function<void()>> resets;
};

Registry &Resets()
{
    static Registry registry;
    return registry;
}
} // namespace

bool StaticReset::Register(std::function<void()> reset)
{
    Registry &registry = Resets();
    const std::lock_guard lock(registry.mutex);
    registry.resets.push_back(std::move(reset));
    return true;
}

void StaticReset::ResetAll()
{
    Registry &registry = Resets();
    // Index loop, each reset run unlocked: a reset may register another slot the first time it runs.
    for (std::size_t i = 0;; ++i)
    {
        std::function<void()> reset;
        {
            const std::lock_guard lock(registry.mutex);
            if (i >= registry.resets.size())
            {
                break;
            }
            reset = registry.resets[i];
        }
        reset();
    }
}

} // namespace engine
