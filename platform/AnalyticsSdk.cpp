// Reporters run on any thread, so the slot is read and replaced under a lock and handed out as a
// shared pointer that outlives a replacement.
#include "platform/AnalyticsSdk.h"

#include "engine/StaticReset.h"

#include <mutex>

namespace platform
{

namespace
{

struct SlotState
{
    std::mutex mutex;
    std::shared_ptr<AnalyticsSdk> sdk;
};

SlotState &Slot()
{
    static SlotState slot;
    static const bool registered = engine::StaticReset::Register(
        []
        {
            std::lock_guard lock(Slot().mutex);
            Slot().sdk.reset();
        });
    (void)registered;
    return slot;
}

} // namespace

std::shared_ptr<AnalyticsSdk> AnalyticsSdk::Current()
{
    SlotState &slot = Slot();
    std::lock_guard lock(slot.mutex);
    return slot.sdk;
}

void AnalyticsSdk::Install(std::shared_ptr<AnalyticsSdk> sdk)
{
    SlotState &slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.sdk = std::move(sdk);
}

} // namespace platform
