#include "engine/DataDirLock.h"

#include "support/EngineTest.h"

#include <gtest/gtest.h>

namespace
{

TEST(DataDirLockTest, OneHolderAtATimeAndTheLockGoesWithIt)
{
    const auto dir = testing_support::MakeTempDir("morvessa-lock-");
    std::string reason;
    {
        auto held = engine::DataDirLock::Acquire(dir, reason);
        ASSERT_TRUE(held) << reason;
        // A second open of the lock file is another holder, even in this process.
        EXPECT_FALSE(engine::DataDirLock::Acquire(dir, reason));
        EXPECT_EQ(reason, "another Morvessa is running on it");
        auto moved = std::move(*held);
        held.reset(); // a moved-from lock releases nothing
        EXPECT_FALSE(engine::DataDirLock::Acquire(dir, reason));
    }
    EXPECT_TRUE(engine::DataDirLock::Acquire(dir, reason));
    EXPECT_FALSE(engine::DataDirLock::Acquire(dir / "missing", reason));
    EXPECT_NE(reason.find("cannot make its lock file"), std::string::npos) << reason;
    std::filesystem::remove_all(dir);
}

} // namespace
