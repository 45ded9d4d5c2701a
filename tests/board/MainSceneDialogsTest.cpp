// The main scene's ways into the settings, sky-cart and update dialogs.
#include "MainScene.h"
#include "base/Settings.h"
#include "board/SkyCartTime.h"
#include "core/ComponentEx.h"
#include "data/HttpDataManager.h"
#include "engine/AtomicFile.h"
#include "engine/Preferences.h"
#include "engine/ui/Text.h"
#include "net/NoticeHttp.h"
#include "platform/HostApp.h"
#include "platform/HostInbox.h"
#include "platform/desktop/DesktopHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace
{

using testing::HasSubstr;
using testing::Not;

// Runs the main scene with a desktop host of version code 19 and the sky-cart button switched on
// in the configuration. Calls to the host are checked through the record it leaves in the data
// directory.
class MainSceneDialogsTest : public board_test::MainSceneFixture
{
  protected:
    void SetUp() override
    {
        MainSceneFixture::SetUp();
        std::string error;
        auto settings = base::Settings::Parse(R"({"host": {"channel": "qlm", "Code": "19"}})", "test", error);
        ASSERT_TRUE(settings) << error;
        // The settings must be installed before the host is made, because DesktopHost is built
        // from Settings::Current().
        base::Settings::Install(*settings);
        platform::HostApp::Install(std::make_unique<platform::DesktopHost>(base::Settings::Current(), DataDir()));
        ConfigInfo config = HttpDataManager::GetConfigInfo();
        config.taobao__icon_home = true;
        config.taobao_appear_time = 90;
        HttpDataManager::saveConfig(config);
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse: the host goes before the base fixture that it was
        // installed on top of.
        platform::HostApp::Install(nullptr);
        MainSceneFixture::TearDown();
    }
    std::string HostRecord() const
    {
        // A record that cannot be read, as when nothing has been written yet, counts as empty.
        return engine::AtomicFile::Read(DataDir() / "host.jsonl").value_or("");
    }
    PanelBase *Top()
    {
        const auto open = PanelMgr::GetInstance().panelsDethList();
        // The last panel in the list is taken as the one on top; null means that no dialog is
        // open.
        return open.empty() ? nullptr : open.back();
    }
};

TEST_F(MainSceneDialogsTest, TheSettingsAndSkyCartButtonsOpenTheirDialogs)
{
    Show();
    engine::Node *cart = Skin("Btn_FlyCart");
    ASSERT_NE(cart, nullptr);
    ASSERT_NE(cart->GetComponent<SkyCartTime>(), nullptr);
    Step(1);
    EXPECT_EQ(cart->Find("Time_")->GetComponent<engine::Text>()->GetText(), "30.0");

    for (const auto &[button, panel] :
         {std::pair{"Btn_Setting", PanelName::Panel_GameSite}, std::pair{"Btn_FlyCart", PanelName::Panel_SkyCart}})
    {
        pointer->Click(testing_support::PointerDriver::ScreenPointOf(*Skin(button)));
        // The dialog gets 40 frames to open, and as many to close, before Top() is asked. It has
        // to be gone before the next button is clicked, or Top() could report the wrong panel.
        Step(40);
        ASSERT_NE(Top(), nullptr) << button;
        EXPECT_EQ(Top()->type(), panel) << button;
        Top()->Close();
        Step(40);
        EXPECT_EQ(Top(), nullptr) << button;
    }
}

TEST_F(MainSceneDialogsTest, TheUpdateCheckOpensTheVersionDialogOnlyForAnUpdate)
{
    struct Case
    {
        std::optional<std::pair<const char *, const char *>> update; // latest / force; the host has 19
        bool opens;
        bool later;
    };
    // The row without an update comes first because nothing removes stored information between
    // rows. Against version 19, a latest version of 19 is not newer, 25 opens the dialog with the
    // later button, and a force version of 19 takes that button away.
    const Case cases[] = {
        {std::nullopt, false, false},
        {std::pair{"19", "0"}, false, false},
        {std::pair{"25", "0"}, true, true},
        {std::pair{"25", "19"}, true, false},
    };
    for (const Case &c : cases)
    {
        const std::string label = c.update ? std::string(c.update->first) + "/" + c.update->second : "none";
        if (c.update)
        {
            UpdateConfig info;
            info.latest_version = c.update->first;
            info.force_version = c.update->second;
            HttpDataManager::saveUpdateConfig(info);
        }
        Show();
        Step(40);
        PanelBase *top = Top();
        EXPECT_EQ(top != nullptr && top->type() == PanelName::Panel_Version, c.opens) << label;
        if (top != nullptr && c.opens)
        {
            EXPECT_EQ(ComponentEx::SeachTrs<engine::Node>(*top->skin(), "Btn_Last")->ActiveSelf(), c.later) << label;
            // Closed without waiting, so that no dialog is left over for the next row.
            top->CloseImmediate();
        }
        // Leaving the main scene lets the next Show() bring it up anew, and with it the update
        // check.
        SceneMgr::GetInstance().SwitchingScene(SceneType::None);
        Step(2);
    }
}

TEST_F(MainSceneDialogsTest, AMergeWithMoneyAsksTheHostAboutItsPromptOnlyWhenTheConfigurationSaysSo)
{
    Show();
    // The order matters: HostRecord() returns the whole file and nothing here clears it, so after
    // the case that asks the host, a check that the call is absent would fail.
    for (const bool dialog : {true, false})
    {
        ConfigInfo config = HttpDataManager::GetConfigInfo();
        config.taobao__dialog = dialog;
        HttpDataManager::saveConfig(config);
        Config::RaiseQQMergaSkyCart(3);
        if (dialog)
        {
            EXPECT_THAT(HostRecord(), Not(HasSubstr(R"("method":"isAliRead")")));
        }
        else
        {
            EXPECT_THAT(HostRecord(), HasSubstr(R"("method":"isAliRead")"));
        }
    }
}

TEST_F(MainSceneDialogsTest, TheHostClosingTheSkyCartAsksForItsTaskAndItsDismissalKeepsTheButtonAway)
{
    // Host messages are addressed by node name, so a node called NoticeHttp has to exist before
    // anything is delivered to it.
    engine::Node::Create("NoticeHttp").AddComponent<NoticeHttp>();
    Show();
    Step(1);
    engine::Node *cart = Skin("Btn_FlyCart");
    ASSERT_TRUE(cart->ActiveSelf());

    EXPECT_TRUE(platform::HostInbox::Deliver({"NoticeHttp", "CloseSkyCart", ""}));
    EXPECT_THAT(HostRecord(), HasSubstr(R"("method":"getInteractiveTask")"));
    // A plain close leaves the button in place; only the second message, BackCloseSkyCart, stores
    // the dismissal and hides it.
    EXPECT_TRUE(cart->ActiveSelf());

    EXPECT_TRUE(platform::HostInbox::Deliver({"NoticeHttp", "BackCloseSkyCart", ""}));
    EXPECT_EQ(engine::Preferences::Get().GetInt("FlyCart", 0), 1);
    EXPECT_FALSE(cart->ActiveSelf());
    // A long stretch of game time passes, so a button brought back by a timer instead of a new day
    // would show here.
    Advance(240.0, 0.25);
    EXPECT_FALSE(cart->ActiveSelf()) << "dismissed until the day changes";
}

} // namespace
