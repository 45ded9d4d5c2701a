#include "platform/AnalyticsSdk.h"

#include "platform/SharedSlot.h"

namespace platform
{

std::shared_ptr<AnalyticsSdk> AnalyticsSdk::Current()
{
    return SharedSlot<AnalyticsSdk>::Get();
}

void AnalyticsSdk::Install(std::shared_ptr<AnalyticsSdk> sdk)
{
    SharedSlot<AnalyticsSdk>::Set(std::move(sdk));
}

} // namespace platform
