// The preference store's thread while writes keep coming (this file also runs under ThreadSanitizer).
#include "engine/Preferences.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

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

} // namespace
