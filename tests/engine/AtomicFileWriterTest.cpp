/*
 * Checks how the writer merges hand-offs and reports results, and how AtomicFile::Write keeps its
 * log short during a run of failures. Content is handed over as a function that makes the text and
 * runs on the writer's side, which lets the first test hold a write open. The other two tests
 * cause failures by putting a directory at the temporary path and remove it to let the next write
 * through.
 */
#include "engine/AtomicFileWriter.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

TEST(AtomicFileWriterTest, HandOffsMadeDuringAWriteCollapseIntoTheNewest)
{
    const auto dir = testing_support::MakeTempDir("morvessa-writer-");
    const auto file = dir / "sub dir" / "Config.txt"; // a missing directory is made
    // Guards the list, which the writer's callback fills while the test may read it. Both are
    // declared before the writer so that they outlive it.
    std::mutex mutex;
    std::vector<std::uint64_t> written;
    {
        engine::AtomicFileWriter writer(file,
                                        [&](std::uint64_t number, bool ok)
                                        {
                                            EXPECT_TRUE(ok);
                                            std::lock_guard lock(mutex);
                                            written.push_back(number);
                                        });
        // The first write is held until the 199 hand-offs are made: they leave only the last to write.
        std::promise<void> started;
        std::promise<void> release;
        // Shared so that the lambda can hold its own copy; capturing a plain future would make the
        // lambda move-only.
        std::shared_future<void> released = release.get_future().share();
        writer.Submit(
            [&started, released]
            {
                started.set_value();
                released.wait();
                return std::string("1");
            });
        // Waits until the first text is being made. Without this, a later hand-off could replace
        // the first one before it is taken up, and 1 would be missing from the written numbers.
        started.get_future().wait();
        for (int i = 2; i <= 200; ++i)
        {
            // Numbers count hand-offs, not writes: the replaced ones use up theirs too, which is
            // why the second write reports 200.
            EXPECT_EQ(writer.Submit([i] { return std::to_string(i); }), static_cast<std::uint64_t>(i));
        }
        release.set_value();
        writer.Flush();
        EXPECT_EQ(engine::AtomicFile::Read(file), "200");
        std::lock_guard lock(mutex);
        EXPECT_EQ(written, (std::vector<std::uint64_t>{1, 200}));
    }
    std::filesystem::remove_all(dir);
}

TEST(AtomicFileWriterTest, AFailedWriteIsReportedAndTheNextOneGoesThrough)
{
    const auto dir = testing_support::MakeTempDir("morvessa-writer-");
    const auto file = dir / "Config.txt";
    std::filesystem::create_directory(
        engine::AtomicFile::TempPath(dir / "Config.txt")); // the temporary file cannot be made
    // Needs no mutex because it is read after the writer has been destroyed.
    std::vector<bool> results;
    engine::Log::SetStderrEnabled(false);
    {
        engine::AtomicFileWriter writer(file, [&](std::uint64_t, bool ok) { results.push_back(ok); });
        writer.Submit([] { return std::string("lost"); });
        // The failing write must be over before the directory is removed and the next text handed
        // in. Otherwise "kept" could replace "lost", or "lost" could succeed, and no false would
        // be reported.
        writer.Flush();
        std::filesystem::remove(engine::AtomicFile::TempPath(dir / "Config.txt"));
        writer.Submit([] { return std::string("kept"); });
        // The destructor writes what is pending.
    }
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(engine::AtomicFile::Read(file), "kept");
    std::filesystem::remove_all(dir);
}

TEST(AtomicFileWriterTest, ARunOfFailedSavesLogsOneLineWhenItStartsAndOneWithTheCountWhenItEnds)
{
    const auto dir = testing_support::MakeTempDir("morvessa-writer-");
    const auto file = dir / "Config.txt";
    // A directory where the temporary file belongs fails every write, as a full or read-only disk does (for
    // root as well).
    std::filesystem::create_directory(engine::AtomicFile::TempPath(file));
    engine::Log::SetStderrEnabled(false);
    testing_support::LogCapture log;
    constexpr int kFailures = 40;
    for (int i = 0; i < kFailures; ++i)
    {
        EXPECT_FALSE(engine::AtomicFile::Write(file, "lost"));
    }
    std::filesystem::remove(engine::AtomicFile::TempPath(file));
    EXPECT_TRUE(engine::AtomicFile::Write(file, "kept"));
    EXPECT_TRUE(engine::AtomicFile::Write(file, "kept again"));
    engine::Log::SetStderrEnabled(true);

    const auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("cannot write " + engine::AtomicFile::TempPath(file).string())) << errors[0];
    EXPECT_EQ(log.Count("writing " + file.string() + " again after 40 failed write(s)"), 1u);
    // Of the two successful writes just the first ends the run of failures, so "kept again" adds
    // no info line.
    EXPECT_EQ(log.Texts(engine::LogLevel::Info).size(), 1u);
    std::filesystem::remove_all(dir);
}

} // namespace
