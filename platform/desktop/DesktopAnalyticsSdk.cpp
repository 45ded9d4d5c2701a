#include "platform/desktop/DesktopAnalyticsSdk.h"

#include "engine/Device.h"
#include "engine/Log.h"

namespace platform
{

DesktopAnalyticsSdk::DesktopAnalyticsSdk(const std::filesystem::path &dataDir)
    : m_lines(dataDir / "analytics.jsonl"), m_dataDir(dataDir)
{
}

void DesktopAnalyticsSdk::Write(const char *call, const Properties &properties, std::string_view event,
                                std::string_view appId)
{
    Properties record;
    record["call"] = call;
    if (!event.empty())
    {
        record["event"] = event;
    }
    {
        std::lock_guard lock(m_mutex);
        record["distinct_id"] = m_accountId;
    }
    if (!appId.empty())
    {
        record["app_id"] = appId;
    }
    record["properties"] = properties.is_object() ? properties : Properties::object();
    m_lines.Append(std::move(record));
}

void DesktopAnalyticsSdk::Track(std::string_view event, const Properties &properties)
{
    if (event.empty())
    {
        engine::Log::Warning("analytics: an event without a name was dropped");
        return;
    }
    Properties merged;
    {
        std::lock_guard lock(m_mutex);
        merged = m_superProperties;
    }
    if (properties.is_object())
    {
        for (const auto &[key, value] : properties.items())
        {
            merged[key] = value;
        }
    }
    Write("track", merged, event);
}

void DesktopAnalyticsSdk::SetSuperProperties(const Properties &properties)
{
    {
        std::lock_guard lock(m_mutex);
        m_superProperties = properties.is_object() ? properties : Properties::object();
    }
    Write("set_super_properties", properties);
}

void DesktopAnalyticsSdk::UserSet(const Properties &properties)
{
    Write("user_set", properties);
}

void DesktopAnalyticsSdk::UserSetOnce(const Properties &properties)
{
    Write("user_set_once", properties);
}

void DesktopAnalyticsSdk::UserAdd(const Properties &properties, std::string_view appId)
{
    Write("user_add", properties, {}, appId);
}

void DesktopAnalyticsSdk::Login(std::string_view accountId)
{
    {
        std::lock_guard lock(m_mutex);
        m_accountId = accountId;
    }
    Write("login", Properties::object());
}

std::string DesktopAnalyticsSdk::GetDistinctId()
{
    std::lock_guard lock(m_mutex);
    return m_accountId;
}

std::string DesktopAnalyticsSdk::GetDeviceId()
{
    std::lock_guard lock(m_mutex);
    if (m_deviceId.empty())
    {
        m_deviceId = engine::Device::GetDeviceUniqueIdentifier(m_dataDir);
    }
    return m_deviceId;
}

} // namespace platform
