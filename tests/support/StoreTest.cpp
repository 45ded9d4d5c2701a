/*
 * Gives tests parsed access to the JSON-lines logs under the data directory and puts the settings
 * and the desktop platform in place before each test. SetUp runs the base fixture first and then
 * InstallPlatform, which passes the engine from Eng() on. CountAttribution and Tracked read the
 * log files again on each call, so they see what has been written up to that moment.
 */
#include "support/StoreTest.h"

#include "engine/RotatingFile.h"
#include "platform/desktop/DesktopPlatform.h"

#include <fstream>

namespace testing_support
{

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path &file)
{
    std::vector<nlohmann::json> lines;
    // Oldest first: the rotated files, then the file itself.
    for (const auto &part : {engine::RotatingFile::OldFile(file, 2), engine::RotatingFile::OldFile(file, 1), file})
    {
        // A rotated part that does not exist fails to open, so getline stops at once and it adds
        // no lines.
        std::ifstream in(part);
        for (std::string line; std::getline(in, line);)
        {
            // With exceptions off, a bad line comes back as a discarded value: the test fails, but
            // the other lines are still collected.
            auto json = nlohmann::json::parse(line, nullptr, false);
            EXPECT_FALSE(json.is_discarded()) << part << ": not JSON: " << line;
            if (!json.is_discarded())
            {
                lines.push_back(std::move(json));
            }
        }
    }
    return lines;
}

void StoreTest::SetUp()
{
    EngineTest::SetUp();
    InstallPlatform();
}

std::string StoreTest::SettingsJson() const
{
    return R"({"analytics": {"app_id": "0123456789abcdef0123456789abcdef"},
               "host": {"channel": "qlm", "Code": "19"}})";
}

void StoreTest::InstallPlatform()
{
    std::string error;
    auto settings = base::Settings::Parse(SettingsJson(), "test settings", error);
    ASSERT_TRUE(settings) << error;
    base::Settings::Install(*settings);
    platform::DesktopPlatform::Install(Eng(), base::Settings::Current(), {});
}

int StoreTest::CountAttribution(const std::string &name) const
{
    int count = 0;
    for (const auto &line : Attribution())
    {
        count += line["event"] == name ? 1 : 0;
    }
    return count;
}

std::vector<nlohmann::json> StoreTest::Tracked(const std::string &name) const
{
    std::vector<nlohmann::json> events;
    for (const auto &line : Analytics())
    {
        if (line["call"] == "track" && line["event"] == name)
        {
            events.push_back(line);
        }
    }
    return events;
}

} // namespace testing_support
