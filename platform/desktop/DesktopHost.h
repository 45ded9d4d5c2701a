#pragma once

#include "platform/HostApp.h"
#include "platform/desktop/JsonLines.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace base
{
class Settings;
} // namespace base

namespace platform
{

/// The host application on a desktop: it answers "getNativeValue" from the settings' host section
/// and records every other call as a JSON line in "host.jsonl" and in the log. It only records; in
/// particular it never installs or runs a downloaded package ("InstallApk"). For "loginWx" it plays
/// a WeChat sign-in that succeeds with the code "host.wx_code": the code goes to getToken on the
/// node "OtherHttpClient" through the host inbox (no code set: the player cancelled).
class DesktopHost final : public HostApp
{
  public:
    DesktopHost(const base::Settings &settings, const std::filesystem::path &dataDir);

    HostValue CallActivity(std::string_view method, const std::vector<HostValue> &args) override;
    void CallStatic(std::string_view hostClass, std::string_view method, const std::vector<HostValue> &args) override;

    /// The host parameters it answers with.
    static constexpr const char *kNativeKeys[] = {"Code", "channel", "is_channel", "gt_uid", "imei"};

  private:
    void Record(const char *call, std::string_view hostClass, std::string_view method,
                const std::vector<HostValue> &args);
    HostValue Masked(const HostValue &value) const;

    std::map<std::string, std::string, std::less<>> m_native;
    std::vector<std::string> m_secrets;
    std::string m_wxCode;
    JsonLines m_lines;
};

} // namespace platform
