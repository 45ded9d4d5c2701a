// The real game on a preference store that another process holds locked while the game plays over a thousand
// frames: it plays on, and what it wrote meanwhile reaches the store once the lock is gone, while it still runs.
#include "engine/Preferences.h"
#include "support/EngineTest.h"
#include "support/IntegrityCheck.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

/// The stored text of `key` as this process's connection sees it; none when the row is not there.
std::optional<std::string> Stored(sqlite3 *db, const char *key)
{
    sqlite3_stmt *select = nullptr;
    std::optional<std::string> value;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &select, nullptr) == SQLITE_OK)
    {
        sqlite3_bind_text(select, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(select) == SQLITE_ROW)
        {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(select, 0));
            value = text != nullptr ? text : "";
        }
    }
    sqlite3_finalize(select);
    return value;
}

std::string ReadAll(const std::filesystem::path &file)
{
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Wall times of the frames in a frame-stats file (frame,wall_ms,cpu_ms,drawn).
std::vector<double> FrameWalls(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::vector<double> walls;
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        std::string frame, wall;
        if (std::getline(fields, frame, ',') && std::getline(fields, wall, ','))
        {
            walls.push_back(std::stod(wall));
        }
    }
    return walls;
}

TEST(LockedStoreTest, AnotherProcesssLockHoldsNoFrameBackAndLosesNoValue)
{
    const auto dir = testing_support::MakeTempDir("morvessa-locked-");
    const auto file = dir / "preferences.sqlite3";
    {
        engine::Preferences earlier(file); // the store of an earlier run
        earlier.SetString("key_before", "kept");
    }
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    const pid_t game =
        testing_support::Spawn({MORVESSA_EXE, "--headless", "--autoplay", "100000", "--seed", "7", "--data-dir",
                                dir.string(), "--frame-stats", (dir / "frames.csv").string()},
                               {"SDL_AUDIODRIVER=dummy"}, dir / "stdout.txt");
    ASSERT_GT(game, 0);
    // The lock is held until the store has met it and the game has played on for over a thousand frames (the old
    // store held each write for two seconds, so a blocked game never gets there within the cap).
    constexpr std::size_t kFramesUnderTheLock = 1000;
    std::size_t underTheLock = 0;
    bool met = false;
    const auto lockCap = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < lockCap && !(met && underTheLock > kFramesUnderTheLock))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        met = ReadAll(dir / "morvessa.log").find("preferences: the store is locked by another process") !=
              std::string::npos;
        underTheLock = FrameWalls(dir / "frames.csv").size();
    }
    EXPECT_TRUE(met) << "the store never met the lock";
    EXPECT_GT(underTheLock, kFramesUnderTheLock) << "frames while the lock was held";
    RecordProperty("frames_under_the_lock", static_cast<int>(underTheLock));
    // The lock held: nothing of this run is in the store yet, its start's values included.
    EXPECT_EQ(Stored(locker, "First"), std::nullopt);
    EXPECT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    // The store's thread tries again by itself: the values written once at the start (and never again) and the
    // merges counted since come in while the game plays on.
    std::optional<std::string> merges;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp &&
           !(Stored(locker, "First") && (merges = Stored(locker, "key_composite_count"))))
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    sqlite3_close(locker);
    int status = 0;
    EXPECT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game stopped by itself";
    kill(game, SIGKILL); // no close that would write what is left
    waitpid(game, &status, 0);

    ASSERT_TRUE(merges) << "the values written under the lock did not reach the store";
    EXPECT_EQ(testing_support::IntegrityCheck(file), "ok");
    engine::Preferences after(file);
    EXPECT_EQ(after.GetString("key_before"), "kept");
    EXPECT_EQ(after.GetInt("First"), 1);
    EXPECT_FALSE(after.GetString("key_create_time").empty());
    EXPECT_GE(after.GetInt("key_composite_count"), std::stoi(*merges));

    // How fast the frames were is measured in bench/; here it is only recorded.
    std::vector<double> sorted = FrameWalls(dir / "frames.csv");
    std::sort(sorted.begin(), sorted.end());
    if (!sorted.empty())
    {
        RecordProperty("p99_frame_us", static_cast<int>(sorted[sorted.size() * 99 / 100] * 1000.0));
        RecordProperty("worst_frame_us", static_cast<int>(sorted.back() * 1000.0));
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
