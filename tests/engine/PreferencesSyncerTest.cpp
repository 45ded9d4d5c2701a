// The preference store's thread while writes keep coming (this file also runs under ThreadSanitizer).
#include "engine/Preferences.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace
{

TEST(PreferencesSyncerTest, WritesFasterThanCheckpointsKeepEveryValue)
{
    const auto dir = testing_support::MakeTempDir("morvessa-syncer-");
    const auto file = dir / "preferences.sqlite3";
    // Several times the log's checkpoint size, handed over as fast as the store takes them: the store's
    // thread writes, checkpoints and syncs while the values keep changing under it.
    const int writes = engine::Preferences::kCheckpointPages * 5;
    {
        engine::Preferences prefs(file);
        for (int i = 1; i <= writes; ++i)
        {
            prefs.SetInt("key_count", i);
            prefs.SetString("key_text_" + std::to_string(i % 50), std::to_string(i));
            EXPECT_EQ(prefs.GetInt("key_count"), i);
            prefs.Commit(); // one frame's changes
        }
        EXPECT_TRUE(prefs.Flush());
        EXPECT_EQ(prefs.UnsavedCount(), 0u);
    }
    engine::Preferences prefs(file);
    EXPECT_EQ(prefs.GetInt("key_count"), writes);
    for (int k = 0; k < 50; ++k)
    {
        const int last = writes - ((writes - k) % 50);
        EXPECT_EQ(prefs.GetString("key_text_" + std::to_string(k)), std::to_string(last)) << k;
    }
    std::filesystem::remove_all(dir);
}

TEST(PreferencesSyncerTest, FramesHandedOverWhileAnotherConnectionHoldsTheLockFoldAndLandWhenItLifts)
{
    const auto dir = testing_support::MakeTempDir("morvessa-syncer-locked-");
    const auto file = dir / "preferences.sqlite3";
    {
        engine::Preferences prefs(file);
        prefs.SetInt("key_gone", 1);
        prefs.SetInt("key_cleared", 1);
    }
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        engine::Preferences prefs(file);
        // Frames of changes while the store's thread keeps failing and retrying: sets, a delete, a clear of
        // everything and what came after it.
        for (int i = 1; i <= 200; ++i)
        {
            prefs.SetInt("key_count", i);
            if (i == 50)
            {
                prefs.DeleteKey("key_gone");
            }
            if (i == 100)
            {
                prefs.DeleteAll();
            }
            if (i > 100)
            {
                prefs.SetString("key_after_clear_" + std::to_string(i % 10), std::to_string(i));
            }
            prefs.Commit();
        }
        EXPECT_FALSE(prefs.Flush());
        EXPECT_GT(prefs.UnsavedCount(), 0u);
        EXPECT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_TRUE(prefs.Flush());
        EXPECT_EQ(prefs.UnsavedCount(), 0u);
    }
    sqlite3_close(locker);
    engine::Preferences prefs(file);
    EXPECT_EQ(prefs.GetInt("key_count"), 200);
    EXPECT_FALSE(prefs.HasKey("key_gone"));
    EXPECT_FALSE(prefs.HasKey("key_cleared")) << "cleared by the frame that cleared everything";
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_EQ(prefs.GetString("key_after_clear_" + std::to_string(k)), std::to_string(k == 0 ? 200 : 190 + k));
    }
    std::filesystem::remove_all(dir);
}

} // namespace
