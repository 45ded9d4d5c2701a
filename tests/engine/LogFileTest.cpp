// The log file: when lines reach it, how far it may grow, and that a broken one never stops the game.
#include "engine/Log.h"
#include "engine/RotatingFile.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::RotatingFile;

// A file that does not exist reads as an empty string, so a check that some text is absent also
// holds before the file is made.
std::string ReadAll(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Line ends are dropped, and a last line without one still counts.
std::vector<std::string> Lines(const std::filesystem::path &file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
    {
        lines.push_back(line);
    }
    return lines;
}

class LogFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = testing_support::MakeTempDir("morvessa-logfile-");
        engine::Log::SetStderrEnabled(false);
    }
    void TearDown() override
    {
        // Closed before the directory is removed; this also covers a test that an ASSERT ended
        // before its own CloseFile.
        engine::Log::CloseFile();
        engine::Log::SetStderrEnabled(true);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(LogFileTest, ARotatingFileKeepsTwoOldFilesEachWithinTheSizeAndLosesNoRecentLine)
{
    const auto file = dir / "events.jsonl";
    {
        // Each line is 90 bytes (5 + 3 + 1 + 80 + 1), so a file of 1000 bytes holds at most 11.
        // The 9000 bytes written are more than three files can hold, so the oldest lines have to
        // go.
        RotatingFile out(file, 1000, 2);
        for (int i = 0; i < 100; ++i)
        {
            char number[8];
            // Three digits keep the lines equally long and put the number at position 5, where the
            // checks below read it.
            std::snprintf(number, sizeof number, "%03d", i);
            const std::string line = "line " + std::string(number) + " " + std::string(80, 'x') + "\n";
            ASSERT_TRUE(out.Append(line));
        }
    }
    // The number goes before the extension, not after it.
    EXPECT_EQ(RotatingFile::OldFile(file, 1), dir / "events.1.jsonl");
    EXPECT_FALSE(std::filesystem::exists(RotatingFile::OldFile(file, 3)));
    // Oldest first: .2, .1, the file itself; together the most recent lines without a gap.
    std::vector<std::string> all;
    for (const auto &part : {RotatingFile::OldFile(file, 2), RotatingFile::OldFile(file, 1), file})
    {
        ASSERT_TRUE(std::filesystem::exists(part)) << part;
        EXPECT_LE(std::filesystem::file_size(part), 1000u) << part;
        const auto lines = Lines(part);
        all.insert(all.end(), lines.begin(), lines.end());
    }
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().substr(0, 8), "line 099");
    // Which line is the oldest one kept is left open; from it on the numbers must rise by one up
    // to 099, across the file borders too.
    const int first = std::stoi(all.front().substr(5, 3));
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(std::stoi(all[i].substr(5, 3)), first + static_cast<int>(i));
    }
}

TEST_F(LogFileTest, AFileLeftOverTheSizeByEarlierRunsIsSetAsideAtTheFirstLine)
{
    const auto file = dir / "morvessa.log";
    // The temporary stream closes at the end of the statement, so all 5000 bytes are in the file
    // before it is opened below.
    std::ofstream(file) << std::string(5000, 'o');
    {
        RotatingFile out(file, 1000, 2);
        ASSERT_TRUE(out.Append("new\n"));
    }
    EXPECT_EQ(ReadAll(file), "new\n");
    // The old file is moved as a whole and not cut, so a file set aside this way may stay larger
    // than the limit.
    EXPECT_EQ(std::filesystem::file_size(RotatingFile::OldFile(file, 1)), 5000u);
}

TEST_F(LogFileTest, InfoLinesReachTheFileAtAWarningAtTheSecondAndAtClose)
{
    const auto file = dir / "morvessa.log";
    ASSERT_TRUE(engine::Log::OpenFile(file));
    engine::Log::Info("first info");
    EXPECT_EQ(ReadAll(file).find("first info"), std::string::npos) << "an info line alone waits";
    // The warning takes the waiting info line to the file with it.
    engine::Log::Warning("a warning");
    const std::string afterWarning = ReadAll(file);
    EXPECT_NE(afterWarning.find("[info] first info"), std::string::npos);
    EXPECT_NE(afterWarning.find("[warning] a warning"), std::string::npos);

    engine::Log::Info("second info");
    // The line is much younger than a second here, so this call must leave it waiting.
    engine::Log::FlushIfDue();
    EXPECT_EQ(ReadAll(file).find("second info"), std::string::npos);
    // The flush is due a second after the line on the wall clock, which the log keeps itself: poll for it.
    const auto start = std::chrono::steady_clock::now();
    // Bounds the wait if the flush does not come; normally the loop ends after about a second.
    const auto cap = start + std::chrono::seconds(30);
    bool flushed = false;
    while (!flushed && std::chrono::steady_clock::now() < cap)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine::Log::FlushIfDue();
        flushed = ReadAll(file).find("second info") != std::string::npos;
    }
    EXPECT_TRUE(flushed) << "flushed once it is a second old";
    // The measured wait goes into the test report and is not checked, so a slow machine does not
    // fail the test.
    RecordProperty(
        "flushed_after_ms",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()));

    engine::Log::Info("last info");
    // Closing writes the waiting line at once, with no second to wait for.
    engine::Log::CloseFile();
    EXPECT_NE(ReadAll(file).find("last info"), std::string::npos);
}

TEST_F(LogFileTest, TheLogStaysWithinItsBoundAfterAnyAmountOfLines)
{
    const auto file = dir / "morvessa.log";
    ASSERT_TRUE(engine::Log::OpenFile(file));
    const std::string filler(200, 'l');
    // Counts just the filler text. What the log adds to each line comes on top, so more than five
    // files' worth is written.
    const std::uintmax_t written = engine::Log::kFileBytes * 5;
    for (std::uintmax_t bytes = 0; bytes < written; bytes += filler.size())
    {
        engine::Log::Info(filler);
    }
    // An error as the last line, since the files are measured without a close: it must reach the
    // file by itself, after the info lines that were waiting.
    engine::Log::Error("the last line");
    std::uintmax_t total = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
    {
        EXPECT_LE(entry.file_size(), engine::Log::kFileBytes) << entry.path();
        total += entry.file_size();
    }
    EXPECT_LE(total, engine::Log::kFileBytes * (engine::Log::kOldFiles + 1));
    // The lower bound shows that old files are really kept; a log that simply started over would
    // pass the upper bound as well.
    EXPECT_GE(total, engine::Log::kFileBytes * engine::Log::kOldFiles);
    EXPECT_NE(ReadAll(file).find("the last line"), std::string::npos);
}

TEST_F(LogFileTest, ALogThatCannotBeWrittenNeverStopsTheLines)
{
    // A full disk: the file opens, every write of it fails.
    std::filesystem::create_symlink("/dev/full", dir / "full.log");
    // /dev/full can be opened like a normal file and fails each write with "no space left", so
    // opening succeeds here.
    ASSERT_TRUE(engine::Log::OpenFile(dir / "full.log"));
    std::vector<std::string> seen;
    const auto id = engine::Log::Subscribe([&](engine::LogLevel, const std::string &text) { seen.push_back(text); });
    for (int i = 0; i < 50; ++i)
    {
        // A warning is due in the file at once and so meets the failing write, where an info line
        // could wait in memory.
        engine::Log::Warning("still going " + std::to_string(i));
    }
    // The listener refers to the local list, so it is removed before that list goes away.
    engine::Log::Unsubscribe(id);
    // Listeners get all 50 lines although none of them could be stored.
    EXPECT_EQ(seen.size(), 50u);
    engine::Log::CloseFile();

    // A file that cannot be made at all (a directory in its place) is refused at once.
    std::filesystem::create_directory(dir / "dir.log");
    EXPECT_FALSE(engine::Log::OpenFile(dir / "dir.log"));
    // Passes by returning: after a refused open, logging must still work with no file behind it.
    engine::Log::Info("no file, no harm");
}

} // namespace
