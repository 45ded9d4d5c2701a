#include "platform/desktop/DesktopAttributionSdk.h"

#include "engine/Log.h"

namespace platform
{

DesktopAttributionSdk::DesktopAttributionSdk(const std::filesystem::path &dataDir)
    : m_lines(dataDir / "attribution.jsonl")
{
}

void DesktopAttributionSdk::TrackEvent(std::string_view event, const Values &values)
{
    if (event.empty())
    {
        engine::Log::Warning("attribution: an event without a name was dropped");
        return;
    }
    nlohmann::ordered_json record;
    record["event"] = event;
    record["values"] = nlohmann::ordered_json::object();
    for (const auto &[key, value] : values)
    {
        record["values"][key] = value;
    }
    m_lines.Append(std::move(record));
}

} // namespace platform
