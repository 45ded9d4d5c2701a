/*
 * Forwards one named event to the attribution SDK; without an SDK nothing happens, and a
 * std::exception ends in the log.
 */
#include "analytics/AfStatisticUtil.h"

#include "engine/Log.h"
#include "platform/AttributionSdk.h"

void AfStatisticUtil::senEvent(const std::string &msg)
{
    try
    {
        if (auto sdk = platform::AttributionSdk::Current())
        {
            sdk->TrackEvent(msg, {});
        }
    }
    catch (const std::exception &error)
    {
        engine::Log::Error("attribution: " + msg + ": " + error.what());
    }
}
