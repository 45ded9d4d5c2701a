#pragma once

#include "platform/AnalyticsSdk.h"
#include "platform/desktop/JsonLines.h"

#include <filesystem>
#include <mutex>

namespace platform
{

/// The desktop's analytics SDK: every call becomes one JSON line in "analytics.jsonl" in the data
/// directory. Like the phone SDK it merges the super properties into each event and has no
/// distinct id until an account logs in.
class DesktopAnalyticsSdk final : public AnalyticsSdk
{
  public:
    explicit DesktopAnalyticsSdk(const std::filesystem::path &dataDir);

    void Track(std::string_view event, const Properties &properties) override;
    void SetSuperProperties(const Properties &properties) override;
    void UserSet(const Properties &properties) override;
    void UserSetOnce(const Properties &properties) override;
    void UserAdd(const Properties &properties, std::string_view appId) override;
    void Login(std::string_view accountId) override;
    std::string GetDistinctId() override;
    std::string GetDeviceId() override;

  private:
    void Write(const char *call, const Properties &properties, std::string_view event = {},
               std::string_view appId = {});

    JsonLines m_lines;
    std::filesystem::path m_dataDir;
    std::mutex m_mutex;
    Properties m_superProperties = Properties::object();
    std::string m_accountId;
    std::string m_deviceId;
};

} // namespace platform
