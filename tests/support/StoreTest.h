#pragma once

#include "base/Settings.h"
#include "support/EngineTest.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace testing_support
{

/// Every line of a JSON-lines file, parsed; a line that is not JSON fails the test.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path &file);

/// A scenario on the real stores with the desktop stand-ins of the SDKs and the host, reading
/// the settings of `SettingsJson()`.
class StoreTest : public EngineTest
{
  protected:
    void SetUp() override;
    /// Puts settings and stand-ins in place again (after RestartEngine, which resets them).
    void InstallPlatform();
    virtual std::string SettingsJson() const;

    std::vector<nlohmann::json> Analytics() const
    {
        return ReadJsonLines(DataDir() / "analytics.jsonl");
    }
    std::vector<nlohmann::json> Attribution() const
    {
        return ReadJsonLines(DataDir() / "attribution.jsonl");
    }
    std::vector<nlohmann::json> HostCalls() const
    {
        return ReadJsonLines(DataDir() / "host.jsonl");
    }
    /// Attribution events named `name`.
    int CountAttribution(const std::string &name) const;
    /// Analytics "track" lines of the event `name`.
    std::vector<nlohmann::json> Tracked(const std::string &name) const;
};

} // namespace testing_support
