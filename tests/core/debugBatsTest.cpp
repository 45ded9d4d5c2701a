#include "core/debugBats.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

namespace
{

using DebugBatsTest = testing_support::EngineTest;

TEST_F(DebugBatsTest, ShowsErrorsNumberedFromZeroButNotWarnings)
{
    engine::Node *console = Eng().GetResources().Instantiate("Prefabs/debugBats");
    ASSERT_NE(console, nullptr);
    debugBats *bats = console->GetComponent<debugBats>();
    ASSERT_NE(bats, nullptr);
    EXPECT_EQ(debugBats::Instance(), bats);
    ASSERT_TRUE(bats->logText);
    ASSERT_TRUE(bats->content);

    engine::Log::Warning("just a warning");
    engine::Log::Error("first failure");
    engine::Log::Info("info");
    engine::Log::Error("second");
    Step();
    EXPECT_EQ(bats->GetCount(), 2);
    EXPECT_EQ(bats->logText->GetText(), "0:<color=#FF0000>first failure</color>\n1:<color=#FF0000>second</color>\n");
    EXPECT_EQ(bats->content->GetSizeDelta(), engine::Vec2(200.0f, 47.0f));
}

TEST_F(DebugBatsTest, ShowHideMovesTheFirstChildAwayAndBack)
{
    engine::Node *console = Eng().GetResources().Instantiate("Prefabs/debugBats");
    ASSERT_NE(console, nullptr);
    debugBats *bats = console->GetComponent<debugBats>();
    engine::Node *first = console->GetChild(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(bats->CallOperation("ShowHide"));
    EXPECT_TRUE(bats->IsShow());
    EXPECT_EQ(first->GetLocalPosition(), engine::Vec3(-9990, 0, 0));
    bats->ShowHide();
    EXPECT_EQ(first->GetLocalPosition(), engine::Vec3(0, 0, 0));
}

TEST_F(DebugBatsTest, AConsoleStopsListeningWhenDestroyed)
{
    engine::Node *console = Eng().GetResources().Instantiate("Prefabs/debugBats");
    engine::Ref<debugBats> bats(console->GetComponent<debugBats>());
    engine::Destroy(*console);
    Step();
    EXPECT_FALSE(bats);
    EXPECT_EQ(debugBats::Instance(), nullptr);
    engine::Log::Error("after"); // must not reach the freed console
}

} // namespace
