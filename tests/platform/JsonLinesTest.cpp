// The event files of the desktop SDK stand-ins: whole JSON lines, within their bound.
#include "platform/JsonLines.h"

#include "engine/RotatingFile.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using engine::RotatingFile;

TEST(JsonLinesTest, EventFilesRotateAndEveryKeptLineIsWholeJson)
{
    const auto dir = testing_support::MakeTempDir("morvessa-jsonl-");
    const auto file = dir / "analytics.jsonl";
    {
        // The writer lives only in this block, so it is destroyed before the files are read back
        // and the directory is removed.
        platform::JsonLines lines(file);
        const std::string payload(300, 'p');
        for (int i = 0; i < 6000; ++i) // about 2 MB, past three files' worth
        {
            lines.Append({{"event", "merge"}, {"n", i}, {"payload", payload}});
        }
    }
    std::uintmax_t total = 0;
    int last = -1;
    // Oldest file first, so the record numbers run on from one file into the next.
    for (const auto &part : {RotatingFile::OldFile(file, 2), RotatingFile::OldFile(file, 1), file})
    {
        ASSERT_TRUE(std::filesystem::exists(part)) << part;
        total += std::filesystem::file_size(part);
        std::ifstream in(part);
        for (std::string line; std::getline(in, line);)
        {
            const auto record = nlohmann::json::parse(line); // throws on a torn line
            // The first kept record may have any number, because earlier ones were rotated away.
            // After it each must be one higher, so 41 followed by 43 shows a line lost at a
            // rotation.
            EXPECT_EQ(record.at("n").get<int>(), last < 0 ? record.at("n").get<int>() : last + 1);
            last = record.at("n").get<int>();
        }
    }
    // The newest record must survive; only old ones may go.
    EXPECT_EQ(last, 5999);
    EXPECT_LE(total, platform::JsonLines::kFileBytes * 3);
    EXPECT_FALSE(std::filesystem::exists(RotatingFile::OldFile(file, 3)));
    std::filesystem::remove_all(dir);
}

} // namespace
