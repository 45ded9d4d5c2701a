/*
 * Drives the settings dialog by clicks and checks what each control leaves behind: stored
 * preferences and sprites for the switches, log lines or tips for the links, and the version
 * dialog or a hand-over to the host for the update button. The fixture removes the display
 * variables so that addresses end up in the log, and puts them back afterwards. Where a test needs
 * a fresh start it restarts the engine, after which the platform, canvas and camera have to be set
 * up again before the dialog can open.
 */
#include "panels/Panel_GameSite.h"

#include "DialogFixture.h"
#include "analytics/AndroidSend.h"
#include "core/LogicMgr.h"
#include "engine/Device.h"
#include "engine/Preferences.h"
#include "engine/Sprite.h"
#include "net/Download.h"
#include "panels/Panel_Version.h"
#include "support/LogCapture.h"
#include "ui/AudioMgr.h"
#include "ui/LogicTips.h"
#include "ui/PageOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{

using testing::HasSubstr;
constexpr PanelName kSite = PanelName::Panel_GameSite;

class GameSiteTest : public panels_test::DialogFixture
{
  protected:
    // The version code 19 is what the stored update information is measured against, and it also
    // ends up in the subject of the support mail. The page addresses and the mail address are
    // matched in the log.
    std::string SettingsJson() const override
    {
        return R"({"analytics": {"app_id": "0123456789abcdef0123456789abcdef"},
                   "host": {"channel": "qlm", "Code": "19"},
                   "pages": {"policy": "https://pages.example/policy", "servic": "https://pages.example/terms"},
                   "support": {"mail": "help@morvessa.invalid"}})";
    }
    void SetUp() override
    {
        DialogFixture::SetUp();
        // No display: an address goes to the log instead of a browser.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
        {
            if (const char *value = std::getenv(name))
            {
                // Copied into strings before unsetenv, since the pointer from getenv need not stay
                // valid after it. Only variables that were set are kept, so TearDown does not
                // create one that was absent.
                m_display.emplace_back(name, value);
                unsetenv(name);
            }
        }
    }
    void TearDown() override
    {
        for (const auto &[name, value] : m_display)
        {
            // The last argument makes setenv overwrite, so a value that a test has put there gives
            // way to the one from before.
            setenv(name.c_str(), value.c_str(), 1);
        }
        DialogFixture::TearDown();
    }
    /// The sprite drawn on a switch's "Background".
    std::string SpriteOf(const std::string &toggle)
    {
        // Tells by the resource path which picture the switch shows, as a player would see its
        // state.
        auto *image = Part(kSite, toggle).Find("Background")->GetComponent<engine::Image>();
        return image != nullptr && image->GetSprite() ? image->GetSprite()->GetPath() : "<none>";
    }
    static int Pref(const char *key)
    {
        // The default of -1 sets a key that was never stored apart from a stored 0 or 1.
        return engine::Preferences::Get().GetInt(key, -1);
    }
    static std::string LastTip()
    {
        // Any missing link on the way, from the logic to the label, counts as no tip and gives an
        // empty text.
        LogicTips *tips = LogicMgr::GetInstance()->GetLogic<LogicTips>();
        engine::Node *tip = tips != nullptr ? tips->LastTips() : nullptr;
        engine::Node *label = tip != nullptr ? tip->Find("TipsSprite/Label") : nullptr;
        return label != nullptr ? label->GetComponent<engine::Text>()->GetText() : "";
    }

  private:
    std::vector<std::pair<std::string, std::string>> m_display;
};

TEST_F(GameSiteTest, TheSwitchesStartFromThePreferencesAndWriteThemBackAcrossARestart)
{
    // Nothing stored: everything on, vibration too.
    ASSERT_NE(Open(kSite), nullptr);
    EXPECT_EQ(SpriteOf("GameAudio"), "tanchuang/ic_sound");
    EXPECT_EQ(SpriteOf("BGAudio"), "tanchuang/ic_music");
    EXPECT_EQ(SpriteOf("Shock"), "tanchuang/_s-zhen_yes");

    // Set to true first, so that finding it false afterwards proves that the click on "Shock"
    // changed it.
    Config::isVIbrate = true;
    for (const char *name : {"GameAudio", "BGAudio", "Shock"})
    {
        Click(kSite, name);
    }
    // The stored values run in opposite directions: the two audio keys say "muted", so switching
    // off stores 1, while "Shock" says "on", so switching off stores 0.
    EXPECT_EQ(Pref(AudioMgr::kIsMuteKey), 1);
    EXPECT_EQ(Pref(AudioMgr::kBGMuteKey), 1);
    EXPECT_EQ(Pref("Shock"), 0);
    EXPECT_FALSE(Config::isVIbrate) << "the next merge does not vibrate";
    EXPECT_EQ(SpriteOf("GameAudio"), "tanchuang/_s-sheng_no");
    EXPECT_EQ(SpriteOf("BGAudio"), "tanchuang/_s-yin_no");
    EXPECT_EQ(SpriteOf("Shock"), "tanchuang/_s-zhen_no");

    // Only what was stored survives this. The nodes are gone with the old engine, so `canvas` and
    // `camera` are filled again before the dialog is opened on the new one.
    RestartEngine();
    InstallPlatform();
    canvas = Eng().GetResources().Instantiate("Prefabs/Canvas");
    camera = Eng().GetResources().Instantiate("Prefabs/MainCamera");
    ASSERT_NE(Open(kSite), nullptr);
    auto *site = dynamic_cast<Panel_GameSite *>(PanelMgr::GetInstance().GetPanel(kSite));
    ASSERT_NE(site, nullptr);
    // The toggles themselves are asked as well as a sprite, so that the picture and the state
    // behind it cannot drift apart.
    EXPECT_FALSE(site->Gametoggle()->GetIsOn());
    EXPECT_FALSE(site->BGtoggle()->GetIsOn());
    EXPECT_FALSE(site->Shocktoggle()->GetIsOn());
    EXPECT_EQ(SpriteOf("Shock"), "tanchuang/_s-zhen_no");

    Click(kSite, "Shock");
    EXPECT_EQ(Pref("Shock"), 1);
    EXPECT_TRUE(Config::isVIbrate);
    EXPECT_EQ(Pref(AudioMgr::kIsMuteKey), 1) << "the other switches stay as they were";
}

TEST_F(GameSiteTest, TheLinksOpenTheirPagesAndTheSupportMailNamesThePlayer)
{
    LoginResponse user = HttpDataManager::getUser();
    // The id is changed in a copy of the stored user and saved back, so the other fields stay as
    // they are. It is expected at the end of the mail's subject.
    user.user_id = 4711;
    HttpDataManager::saveUser(user);
    ASSERT_NE(Open(kSite), nullptr);
    testing_support::LogCapture log;
    Click(kSite, "Btn_Privacy");
    Click(kSite, "Btn_Version");
    Click(kSite, "Btn_Gmail");
    const auto lines = log.Texts(engine::LogLevel::Info);
    EXPECT_THAT(lines, testing::Contains("open url https://pages.example/policy"));
    EXPECT_THAT(lines, testing::Contains("open url https://pages.example/terms")) << "the agreement, not the update";
    // The subject joins the version, whose last number is the host's code 19, the device's
    // identifier and the player's id 4711, so that support can tell who is writing.
    EXPECT_THAT(lines, testing::Contains("open url mailto:help@morvessa.invalid?subject=Morvessa-1.0.19-" +
                                         engine::Device::GetDeviceUniqueIdentifier() + "-4711"));
    EXPECT_FALSE(IsOpen(PanelName::Panel_Version));
    EXPECT_TRUE(IsOpen(kSite)) << "none of them closes the settings";

    // Comes last, because the engine is quitting from here on.
    Click(kSite, "Btn_Quit");
    EXPECT_TRUE(Eng().IsQuitting());
}

TEST_F(GameSiteTest, APageOrMailThatCannotBeOpenedSaysSoWithATip)
{
    // A display, but no program to open pages with.
    setenv("DISPLAY", ":morvessa-test", 1);
    // Points at a program that is not in the data directory, so starting it fails although a
    // display seems to be there.
    engine::Device::SetUrlOpener(DataDir() / "no-browser");
    ASSERT_NE(Open(kSite), nullptr);
    for (const char *button : {"Btn_Privacy", "Btn_Version", "Btn_Gmail"})
    {
        SCOPED_TRACE(button);
        // Puts an empty tip on top, so that the one read below must come from this button and not
        // from the one before.
        LogicMgr::GetInstance()->GetLogic<LogicTips>()->AddTips("");
        Click(kSite, button);
        EXPECT_EQ(LastTip(), PageOpener::kCannotOpenTip);
    }
    // The environment and the opener belong to the whole process, so both are put back for the
    // tests that follow. TearDown alone would not remove a DISPLAY that was absent at the start.
    unsetenv("DISPLAY");
    engine::Device::SetUrlOpener("xdg-open");
}

TEST(SupportMail, TheSubjectIsEscapedIntoOneAddress)
{
    // The space becomes %20, "&" %26, "=" %3D and "?" %3F. Left as it is, the "&" would end the
    // subject and begin another field of the address.
    EXPECT_EQ(Config::SupportMailAddress("a@b.invalid", "Morvessa-1.0 beta-ab&c=?"),
              "mailto:a@b.invalid?subject=Morvessa-1.0%20beta-ab%26c%3D%3F");
    // A line break and a "#" are harder still: the address has to stay one that the device agrees
    // to open.
    EXPECT_TRUE(engine::Device::IsOpenableUrl(Config::SupportMailAddress("a@b.invalid", "x y\n#")));
}

TEST_F(GameSiteTest, TheUpdateButtonFollowsTheDownloadAndTheCheck)
{
    using D = Download::DownType;
    // One state of the download with the stored versions, and what a tap on the update button is
    // to do. With 25 against the host's 19 the version dialog opens; with 19 the player is told
    // that nothing is newer, even if a download is done. A running download gives its own tip
    // whatever is stored.
    struct Case
    {
        D state;
        /// Stored update information as latest / force; none: nothing stored.
        std::optional<std::pair<const char *, const char *>> update;
        const char *tip;
        bool opensVersion;
        // True only for a finished download of a newer version, whose package goes to the host
        // again.
        bool installs;
    };
    // The host's version code is 19.
    const Case cases[] = {
        {D::DownStart, std::nullopt, Panel_GameSite::kNewestTip, false, false},
        {D::DownStart, std::pair{"19", "0"}, Panel_GameSite::kNewestTip, false, false},
        {D::DownStart, std::pair{"25", "0"}, "", true, false},
        {D::DownStart, std::pair{"25", "20"}, "", true, false},
        {D::DownIng, std::pair{"25", "0"}, Panel_GameSite::kDownloadingTip, false, false},
        {D::DownIng, std::nullopt, Panel_GameSite::kDownloadingTip, false, false},
        {D::DownDone, std::pair{"19", "0"}, Panel_GameSite::kNewestTip, false, false},
        {D::DownDone, std::pair{"25", "20"}, "", true, true},
        {D::DownStart, std::pair{"x", "0"}, "", false, false}, // the check failed: only close
    };
    for (const Case &c : cases)
    {
        // Each case gets a new engine, so that no dialog, tip or Download component of the last
        // one can affect it.
        RestartEngine();
        InstallPlatform();
        canvas = Eng().GetResources().Instantiate("Prefabs/Canvas");
        camera = Eng().GetResources().Instantiate("Prefabs/MainCamera");
        // The state is set by hand, which stands in for a real download: no server is needed.
        engine::Node::Create("Download").AddComponent<Download>().downType = c.state;
        if (c.update)
        {
            UpdateConfig info;
            info.latest_version = c.update->first;
            info.force_version = c.update->second;
            HttpDataManager::saveUpdateConfig(info);
        }
        // Names the case in a failure message by the number of its state and its versions, such as
        // "25/20", or "none".
        const std::string label = std::to_string(static_cast<int>(c.state)) + " " +
                                  (c.update ? std::string(c.update->first) + "/" + c.update->second : "none");
        ASSERT_NE(Open(kSite), nullptr) << label;
        const std::size_t hostCallsBefore = HostCalls().size(); // the record outlives a restart
        Click(kSite, "Btn_Update");
        Step(40);
        EXPECT_EQ(LastTip(), c.tip) << label;
        EXPECT_FALSE(IsOpen(kSite)) << label;
        EXPECT_EQ(IsOpen(PanelName::Panel_Version), c.opensVersion) << label;
        if (c.opensVersion)
        {
            // Holds for the pair 25/20 too: even a required update can be put off when the player
            // opens its dialog from the settings.
            EXPECT_TRUE(Part(PanelName::Panel_Version, "Btn_Last").ActiveSelf()) << label << ": always put off";
        }
        bool installed = false;
        const auto calls = HostCalls();
        // Looks only at the calls added since the click, because earlier cases have left their own
        // InstallApk entries in the same record.
        for (std::size_t i = hostCallsBefore; i < calls.size(); ++i)
        {
            if (const auto &call = calls[i]; call["method"] == "InstallApk")
            {
                installed = true;
                EXPECT_EQ(call["args"][0], Download::PackageFile().string()) << label;
            }
        }
        EXPECT_EQ(installed, c.installs) << label;
    }
}

TEST_F(GameSiteTest, TheTestDialogIsOfferedOnlyWhenTheSettingAsksForIt)
{
    ASSERT_NE(Open(kSite), nullptr);
    // Hidden by default, as dev.panel_gold has not been set.
    EXPECT_FALSE(Part(kSite, "Btn_Gold").ActiveSelf());
    Click(kSite, "Btn_Close");
    Step(40);
    EXPECT_FALSE(IsOpen(kSite));

    // Changes a copy and installs it while the dialog is closed; the dialog opened next is
    // expected to offer the button.
    base::Settings settings = base::Settings::Current();
    std::string error;
    ASSERT_TRUE(settings.Set("dev.panel_gold", "true", "test", error)) << error;
    base::Settings::Install(settings);
    ASSERT_NE(Open(kSite), nullptr);
    Click(kSite, "Btn_Gold");
    Step(40);
    EXPECT_TRUE(IsOpen(PanelName::Panel_Gold));
}

} // namespace
