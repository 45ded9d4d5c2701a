// The event files of the desktop SDK stand-ins: whole JSON lines, within their bound.
#include "platform/desktop/JsonLines.h"

#include "engine/RotatingFile.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using engine::RotatingFile;

// Writes records through platform::JsonLines into a temporary directory and reads the files back
// once the writer has gone out of scope. The first test pushes through more data than the kept
// files can hold and checks that what remains parses and is numbered without a gap. The second
// checks the stamp against the clock and the order of the fields after it.
TEST(JsonLinesTest, EventFilesRotateAndEveryKeptLineIsWholeJson)
{
    const auto dir = testing_support::MakeTempDir("morvessa-jsonl-");
    const auto file = dir / "analytics.jsonl";
    {
        platform::JsonLines lines(file);
        const std::string payload(300, 'p');
        for (int i = 0; i < 6000; ++i) // about 2 MB, past three files' worth
        {
            lines.Append({{"event", "merge"}, {"n", i}, {"payload", payload}});
        }
    }
    std::uintmax_t total = 0;
    int last = -1;
    // Oldest file first, so that n keeps rising across the file boundaries.
    for (const auto &part : {RotatingFile::OldFile(file, 2), RotatingFile::OldFile(file, 1), file})
    {
        ASSERT_TRUE(std::filesystem::exists(part)) << part;
        total += std::filesystem::file_size(part);
        std::ifstream in(part);
        for (std::string line; std::getline(in, line);)
        {
            const auto record = nlohmann::json::parse(line); // throws on a torn line
            // The first kept record is compared with itself, because rotation drops the earliest
            // ones and its number is not fixed. From then on n must be one more than the last:
            // after 4000 only 4001 passes.
            EXPECT_EQ(record.at("n").get<int>(), last < 0 ? record.at("n").get<int>() : last + 1);
            last = record.at("n").get<int>();
        }
    }
    EXPECT_EQ(last, 5999);
    EXPECT_LE(total, platform::JsonLines::kFileBytes * 3);
    EXPECT_FALSE(std::filesystem::exists(RotatingFile::OldFile(file, 3)));
    std::filesystem::remove_all(dir);
}

TEST(JsonLinesTest, EachLineIsTheStampThenTheRecordsFieldsInOrder)
{
    const auto dir = testing_support::MakeTempDir("morvessa-jsonl-");
    const auto file = dir / "analytics.jsonl";
    const auto before = std::chrono::system_clock::now();
    {
        platform::JsonLines lines(file);
        lines.Append({{"call", "user_set"}, {"properties", {{"jifen_time", 10}, {"money", 0.1}}}});
        nlohmann::ordered_json kept = {{"event", "merge"}};
        lines.Append(kept);
        EXPECT_EQ(kept.dump(), R"({"event":"merge"})"); // a copy was written, the caller's record stays
    }
    const auto after = std::chrono::system_clock::now();
    std::ifstream in(file);
    std::vector<std::string> rest;
    for (std::string line; std::getline(in, line);)
    {
        // Group 1 stops at the whole second; group 2 keeps the record's closing brace, so the
        // expected strings end in one.
        const std::regex stamped(R"(^\{"ts":"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\.\d{3}Z",(.*)$)");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, stamped)) << line;
        std::tm utc{};
        std::istringstream(parts[1].str()) >> std::get_time(&utc, "%Y-%m-%dT%H:%M:%S");
        // timegm reads the fields as UTC, matching the Z; mktime would shift them by the local
        // zone.
        const auto stamp = std::chrono::system_clock::from_time_t(timegm(&utc));
        // The parsed stamp has lost its milliseconds, so the lower bound is floored too: a line
        // written at 12:00:00.900 reads as 12:00:00, before a start of 12:00:00.700.
        EXPECT_GE(stamp, std::chrono::floor<std::chrono::seconds>(before)) << line;
        EXPECT_LE(stamp, after) << line;
        rest.push_back(parts[2].str());
    }
    EXPECT_EQ(rest, (std::vector<std::string>{R"("call":"user_set","properties":{"jifen_time":10,"money":0.1}})",
                                              R"("event":"merge"})"}));
    std::filesystem::remove_all(dir);
}

} // namespace
