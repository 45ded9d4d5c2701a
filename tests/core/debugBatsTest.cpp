/*
 * Tests the on-screen console that lists logged errors. The console is instantiated from its
 * prefab, listens to the engine log, numbers and buffers each error, and puts the text on screen
 * in the next frame. The first console is the shared instance, and destroying it ends both its
 * listening and its claim. Other tests move the panel away and back, by a direct call, by
 * operation name and by clicking the button.
 */
#include "core/debugBats.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "support/EngineTest.h"
#include "support/PointerDriver.h"

#include <gtest/gtest.h>

#include <thread>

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
    // The references to the text and its content node come from the prefab, and the later checks
    // read through them.
    ASSERT_TRUE(bats->logText);
    ASSERT_TRUE(bats->content);

    engine::Log::Warning("just a warning");
    engine::Log::Error("first failure");
    engine::Log::Info("info");
    engine::Log::Error("second");
    // The label and the content size are brought up to date by a frame, so they are read after it.
    Step();
    EXPECT_EQ(bats->GetCount(), 2);
    EXPECT_EQ(bats->logText->GetText(), "0:<color=#FF0000>first failure</color>\n1:<color=#FF0000>second</color>\n");
    // Two lines at 23.5 each make the height of 47.
    EXPECT_EQ(bats->content->GetSizeDelta(), engine::Vec2(200.0f, 47.0f));
}

TEST_F(DebugBatsTest, AddTextNumbersLinesAndTheFirstConsoleStaysTheInstance)
{
    engine::Node *first = Eng().GetResources().Instantiate("Prefabs/debugBats");
    engine::Node *second = Eng().GetResources().Instantiate("Prefabs/debugBats");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    debugBats *bats = first->GetComponent<debugBats>();
    EXPECT_EQ(debugBats::Instance(), bats);
    bats->AddText("plain");
    bats->AddText("more");
    // The buffer is filled at once, so no frame is needed before reading it.
    EXPECT_EQ(bats->GetBuffer(), "0:plain\n1:more\n");
    // Each console counts for itself; the lines added to the first do not show up here.
    EXPECT_EQ(second->GetComponent<debugBats>()->GetCount(), 0);
}

TEST_F(DebugBatsTest, ErrorsFromAnotherThreadAppearOnTheNextFrame)
{
    engine::Node *console = Eng().GetResources().Instantiate("Prefabs/debugBats");
    ASSERT_NE(console, nullptr);
    debugBats *bats = console->GetComponent<debugBats>();
    std::thread worker([] { engine::Log::Error("ad callback failed"); });
    // Joined before the step, so that the error is certain to have been logged when the frame
    // runs.
    worker.join();
    Step();
    EXPECT_EQ(bats->logText->GetText(), "0:<color=#FF0000>ad callback failed</color>\n");
    EXPECT_EQ(bats->content->GetSizeDelta(), engine::Vec2(200.0f, 23.5f));
}

TEST_F(DebugBatsTest, ShowHideMovesTheFirstChildAwayAndBack)
{
    engine::Node *console = Eng().GetResources().Instantiate("Prefabs/debugBats");
    ASSERT_NE(console, nullptr);
    debugBats *bats = console->GetComponent<debugBats>();
    engine::Node *first = console->GetChild(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(bats->CallOperation("ShowHide"));
    // The flag turns true as the child is moved away to x = -9990, and false when it is back at 0.
    EXPECT_TRUE(bats->IsShow());
    EXPECT_EQ(first->GetLocalPosition(), engine::Vec3(-9990, 0, 0));
    bats->ShowHide();
    EXPECT_EQ(first->GetLocalPosition(), engine::Vec3(0, 0, 0));
}

TEST_F(DebugBatsTest, AConsoleStopsListeningWhenDestroyed)
{
    engine::Node *console = Eng().GetResources().Instantiate("Prefabs/debugBats");
    // A Ref, because a plain pointer could not tell that the console has been destroyed.
    engine::Ref<debugBats> bats(console->GetComponent<debugBats>());
    engine::Destroy(*console);
    Step();
    EXPECT_FALSE(bats);
    EXPECT_EQ(debugBats::Instance(), nullptr);
    engine::Log::Error("after"); // must not reach the freed console
}

} // namespace

namespace
{

TEST_F(DebugBatsTest, ItsButtonHidesAndShowsTheConsole)
{
    // A click needs a canvas of known size around the console, so the prefab is placed below one
    // here.
    engine::Node &canvas = engine::Node::CreateUi("Canvas");
    canvas.SetSizeDelta({1080, 1920});
    canvas.AddComponent<engine::Canvas>();
    engine::Node *console = Eng().GetResources().Instantiate("Prefabs/debugBats", &canvas);
    ASSERT_NE(console, nullptr);
    Step();
    testing_support::PointerDriver pointer(Eng());
    // Taken once and used for both clicks, so the button must stay where it is while the panel is
    // away.
    const engine::Vec2 button = pointer.ScreenPointOf(*console->Find("Btn_ShowHide"));
    pointer.Click(button);
    EXPECT_TRUE(console->GetComponent<debugBats>()->IsShow());
    pointer.Click(button);
    EXPECT_FALSE(console->GetComponent<debugBats>()->IsShow());
}

} // namespace
