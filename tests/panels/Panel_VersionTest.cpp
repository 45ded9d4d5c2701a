/*
 * Drives the update, sky-cart and gold dialogs with simulated taps. The update tests first store
 * an UpdateConfig through Offer, whose title and text the dialog must show, and then open the
 * panel with a flag that says whether the update may be put off. Besides the visible nodes, the
 * checks read what the fixture collects: tracked events, host calls and log lines. Many checks
 * come after a run of frames, so that a dialog that is closing has time to go. The progress text
 * is tested on its own, without the fixture.
 */
#include "panels/Panel_Version.h"

#include "DialogFixture.h"
#include "analytics/AndroidSend.h"
#include "board/ObjectPool.h"
#include "data/DataManager.h"
#include "net/Download.h"
#include "panels/Panel_Gold.h"
#include "panels/Panel_SkyCart.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace
{

constexpr PanelName kVersion = PanelName::Panel_Version;

class VersionTest : public panels_test::DialogFixture
{
  protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        download = &engine::Node::Create("Download").AddComponent<Download>();
    }
    /// Update information for the host's version 19; `force` 20 makes it required.
    static void Offer(const char *force, const std::string &path = "")
    {
        UpdateConfig info;
        info.latest_version = "25";
        info.force_version = force;
        // Both update tests leave the path empty, so a tapped download ends in a failure that they
        // can check.
        info.path = path;
        info.title = "新版本 1.0.25";
        info.des = "更顺滑的合成";
        HttpDataManager::saveUpdateConfig(info);
    }
    int HostCallsOf(const std::string &method) const
    {
        int count = 0;
        for (const auto &call : HostCalls())
        {
            count += call["method"] == method ? 1 : 0;
        }
        return count;
    }

    // Borrowed from the node made in SetUp. Each test gets a fresh fixture object and so a fresh
    // pointer.
    Download *download = nullptr;
};

TEST_F(VersionTest, ARequiredUpdateHidesLaterAndStaysOpenAfterUpdateNow)
{
    Offer("20");
    // The argument says whether the update may be put off: false gives the required form, true or
    // no argument the optional one.
    ASSERT_NE(Open(kVersion, {false}), nullptr);
    EXPECT_FALSE(Part(kVersion, "Btn_Last").ActiveSelf());
    EXPECT_EQ(TextOf(kVersion, "m_TextBG"), "新版本 1.0.25");
    EXPECT_EQ(TextOf(kVersion, "m_Text"), "更顺滑的合成");
    EXPECT_EQ(Tracked("update_dialog_show").size(), 1u);

    // Counts attempts by the log line written when a download starts. It reads logLines anew on
    // each call, so it gives 1 after the first tap and 2 after the second.
    const auto tries = [this]
    {
        return std::count_if(logLines.begin(), logLines.end(),
                             [](const std::string &l) { return l.find("开始下载") != std::string::npos; });
    };
    Click(kVersion, "Btn_Now");
    EXPECT_EQ(Tracked("update_dialog_click_update").size(), 1u);
    EXPECT_EQ(tries(), 1) << "the download started";
    Step(60);
    EXPECT_TRUE(IsOpen(kVersion));
    // No package address: the download failed; the dialog says so, and "update now" tries again.
    EXPECT_EQ(TextOf(kVersion, "m_Progress"), "下载失败，请稍后重试");
    // The optional test finds the same state after "later", so a failed download leaves the
    // component as if none had begun.
    EXPECT_EQ(download->downType, Download::DownType::DownStart);
    Click(kVersion, "Btn_Now");
    EXPECT_EQ(tries(), 2) << "a second try started";
    Step(60);
    EXPECT_EQ(TextOf(kVersion, "m_Progress"), "下载失败，请稍后重试");
    EXPECT_TRUE(IsOpen(kVersion));
    // The mask does not close it either.
    testing_support::PointerDriver(Eng()).Click({20.0f, 20.0f});
    Step(60);
    EXPECT_TRUE(IsOpen(kVersion));
}

TEST_F(VersionTest, AnOptionalUpdateCanBePutOffOrTakenAndThenCloses)
{
    Offer("0");
    ASSERT_NE(Open(kVersion, {true}), nullptr);
    Click(kVersion, "Btn_Last");
    Step(60);
    EXPECT_FALSE(IsOpen(kVersion));
    EXPECT_EQ(Tracked("update_dialog_click_next").size(), 1u);
    EXPECT_EQ(download->downType, Download::DownType::DownStart);

    ASSERT_NE(Open(kVersion), nullptr) << "no argument: optional";
    EXPECT_TRUE(Part(kVersion, "Btn_Last").ActiveSelf());
    Click(kVersion, "Btn_Now");
    EXPECT_FALSE(download->failure.empty()) << "the download was tried";
    Step(60);
    EXPECT_FALSE(IsOpen(kVersion));
}

// The percentage is cut, not rounded: 999 of 1000 is 99.9 and reads 99%, so 100% appears only when
// all is there. 5000 of 1000 is held at 100%. A total of 0 means the length is unknown, and 307200
// bytes then read as 300 KB.
TEST(VersionProgress, ThePercentageOrTheKilobytesWhenTheLengthIsUnknown)
{
    EXPECT_EQ(Panel_Version::ProgressText(0, 1000), "已下载 0%");
    EXPECT_EQ(Panel_Version::ProgressText(999, 1000), "已下载 99%");
    EXPECT_EQ(Panel_Version::ProgressText(1000, 1000), "已下载 100%");
    EXPECT_EQ(Panel_Version::ProgressText(5000, 1000), "已下载 100%");
    EXPECT_EQ(Panel_Version::ProgressText(300 * 1024, 0), "已下载 300 KB");
}

using SkyCartTest = panels_test::DialogFixture;

TEST_F(SkyCartTest, TheCloseButtonComesAfterThreeSecondsAndOpenHandsOverToTheHost)
{
    ASSERT_NE(Open(PanelName::Panel_SkyCart), nullptr);
    engine::Node &close = Part(PanelName::Panel_SkyCart, "Btn_Close");
    // Samples the button 0.1 s before the delay ends and, after 0.2 s more, 0.1 s past it.
    Advance(Panel_SkyCart::kCloseDelay - 0.1);
    EXPECT_FALSE(close.ActiveSelf());
    Advance(0.2);
    EXPECT_TRUE(close.ActiveSelf());
    Click(PanelName::Panel_SkyCart, "Btn_Close");
    Step(60);
    EXPECT_FALSE(IsOpen(PanelName::Panel_SkyCart));

    ASSERT_NE(Open(PanelName::Panel_SkyCart), nullptr);
    DoubleTap(PanelName::Panel_SkyCart, "Btn_Open");
    Step(60);
    EXPECT_FALSE(IsOpen(PanelName::Panel_SkyCart));
    const auto calls = HostCalls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const auto &call) { return call["method"] == "openAli"; }),
              1)
        << "one hand-over for two taps in one frame";
}

using GoldTest = panels_test::DialogFixture;

TEST_F(GoldTest, EachButtonClearsItsPartAndAClickOnTheMaskCloses)
{
    engine::Node &board = engine::Node::CreateUi("SphereParent");
    Config::SphereParent = engine::Ref<engine::Node>(&board);
    engine::Node::Create("ObjectPool").AddComponent<ObjectPool>();
    engine::Node::CreateUi("a", &board);
    engine::Node::CreateUi("b", &board);
    // With an argument these calls store the value, in spite of their names; without one they read
    // it.
    DataManager::getScore(120);
    DataManager::getMaxScore(900);
    DataManager::getLevel(7);
    int infos = 0;
    int levels = 0;
    const auto infoId = Config::SetInfo.Connect([&] { ++infos; });
    const auto levelId = Config::LevelUp.Connect([&] { ++levels; });

    ASSERT_NE(Open(PanelName::Panel_Gold), nullptr);
    Step(60);
    Click(PanelName::Panel_Gold, "Btn_ClearT");
    EXPECT_EQ(board.ChildCount(), 0u);
    Click(PanelName::Panel_Gold, "Btn_ClearM");
    EXPECT_EQ(DataManager::getMaxScore(), 0);
    EXPECT_EQ(DataManager::getScore(), 120);
    Click(PanelName::Panel_Gold, "Btn_ClearN");
    EXPECT_EQ(DataManager::getScore(), 0);
    // A running total over three buttons: two signals, so at least one of them raises none.
    EXPECT_EQ(infos, 2);
    Click(PanelName::Panel_Gold, "Btn_ClearG");
    // The level goes back to 1, not to 0 like the scores, and LevelUp fires although the level
    // fell.
    EXPECT_EQ(DataManager::getLevel(), 1);
    EXPECT_EQ(levels, 1);

    testing_support::PointerDriver pointer(Eng());
    pointer.Click({20.0f, 20.0f}); // the mask, outside the dialog
    Step(60);
    EXPECT_FALSE(IsOpen(PanelName::Panel_Gold));
}

} // namespace
