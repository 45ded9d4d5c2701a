/*
 * Hands both calls to the shared slot for this type, where Install stores and Current looks.
 */
#include "platform/AttributionSdk.h"

#include "platform/SharedSlot.h"

namespace platform
{

std::shared_ptr<AttributionSdk> AttributionSdk::Current()
{
    return SharedSlot<AttributionSdk>::Get();
}

void AttributionSdk::Install(std::shared_ptr<AttributionSdk> sdk)
{
    SharedSlot<AttributionSdk>::Set(std::move(sdk));
}

} // namespace platform
