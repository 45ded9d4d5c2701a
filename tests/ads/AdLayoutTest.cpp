// The game's screens beside the ads it shows, in a window of half the reference size: the bottom
// banner keeps a band of its own, no control of any screen lies under an ad, and the native card fits
// its parts and can be closed.
#include "AdFixture.h"
#include "ads/AdManager.h"
#include "ads/TopBannerAd.h"
#include "ads/TopNativeAd.h"
#include "board/Config.h"
#include "engine/Device.h"
#include "engine/Resources.h"
#include "engine/input/UiRaycaster.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "support/PointerDriver.h"
#include "support/StoreTest.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr int kWidth = 540;
constexpr int kHeight = 960;

class AdLayoutTest : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        return ads_test::GameSettings();
    }
    void SetUp() override
    {
        StoreTest::SetUp();
        engine::Screen::SetSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        engine::Device::ForceReachability(std::nullopt);
        StoreTest::TearDown();
    }
    platform::DesktopAdScreen &AdScreen()
    {
        return dynamic_cast<platform::DesktopAdNetwork &>(*platform::AdNetwork::Current()).Screen();
    }
    bool Until(const std::function<bool()> &done, int frames = 900)
    {
        return ads_test::StepUntil([this] { Step(1); }, done, frames);
    }
    /// The game from its start scene into the main scene, its banner up and its native card loaded.
    void EnterMainSceneWithItsAds()
    {
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        ASSERT_NE(Eng().GetResources().Instantiate("Start"), nullptr);
        ASSERT_TRUE(Until(
            []
            {
                const SceneBase *scene = SceneMgr::GetInstance().current();
                return scene != nullptr && scene->type() == SceneType::Scene_Main;
            }));
        ASSERT_TRUE(Until([&] { return AdScreen().IsBannerShown(ads_test::kBanner); }));
        ASSERT_TRUE(Until(
            []
            {
                AdManager *ads = AdManager::Instance();
                return ads != nullptr && ads->mNativeAd != nullptr && ads->mNativeAd->isAdReady();
            }));
        Step(2);
    }
    /// The banner's strip, in canvas units.
    engine::Node &BannerStrip()
    {
        engine::Node *root =
            Eng().GetScene().Find(std::string(platform::DesktopAdScreen::kBannerNode) + "_" + ads_test::kBanner);
        EXPECT_NE(root, nullptr);
        engine::Node *strip = root != nullptr ? root->Find("Btn_BannerClick") : nullptr;
        EXPECT_NE(strip, nullptr);
        return strip != nullptr ? *strip : *root;
    }
    /// Every control (a "Btn" node, or one with an extended button) showing under `root`.
    static std::vector<engine::Node *> Controls(engine::Node &root)
    {
        std::vector<engine::Node *> out;
        root.VisitDepthFirst(false,
                             [&](const engine::Node &node)
                             {
                                 const bool button =
                                     node.GetName().rfind("Btn", 0) == 0 || node.GetName().rfind("Red_", 0) == 0;
                                 if (button && node.HasRect() && node.ActiveInHierarchy())
                                 {
                                     out.push_back(const_cast<engine::Node *>(&node));
                                 }
                                 return true;
                             });
        return out;
    }
    /// Taps at the centre of each control reach that control, not an ad drawn over it.
    void ExpectEveryControlReachable(engine::Node &root, const std::string &screen)
    {
        const std::vector<engine::Node *> controls = Controls(root);
        EXPECT_FALSE(controls.empty()) << screen;
        for (engine::Node *control : controls)
        {
            const engine::Vec2 at =
                engine::Screen::ScreenToCanvas(testing_support::PointerDriver::ScreenPointOf(*control));
            engine::Node *hit = engine::UiRaycaster::RaycastTopmost(Eng().GetScene(), at);
            bool mine = false;
            for (engine::Node *n = hit; n != nullptr && !mine; n = n->GetParent())
            {
                mine = n == control || n == &root;
            }
            EXPECT_TRUE(mine) << screen << ": " << control->GetName() << " is covered by "
                              << (hit != nullptr ? hit->GetName() : "nothing");
        }
    }
    /// The highest canvas y of `node`'s rectangle.
    static float Top(const engine::Node &node)
    {
        return node.LocalToWorld(node.GetRectMin() + node.GetRectSize()).y;
    }
    /// The lowest canvas y of `node`'s rectangle.
    static float Bottom(const engine::Node &node)
    {
        return node.LocalToWorld(node.GetRectMin()).y;
    }
};

TEST_F(AdLayoutTest, WhileTheBannerShowsNoControlOfAnyScreenLiesUnderAnAd)
{
    EnterMainSceneWithItsAds();
    // The banner keeps the bottom of the window, scaled with it: 150 pixels of a 1080-pixel width.
    EXPECT_EQ(TopBannerAd::HeightPixels(), 75);
    EXPECT_EQ(engine::Screen::GetBottomBandPixels(), 75);
    const float bannerTop = Top(BannerStrip());
    EXPECT_LE(bannerTop, -engine::Screen::kReferenceHeight / 2.0f + 0.5f) << "the banner is under the canvas";

    SceneBase *main = SceneMgr::GetInstance().current();
    ASSERT_NE(main, nullptr);
    ExpectEveryControlReachable(*main->skin(), "main scene");

    struct Case
    {
        PanelName panel;
        ViewArgs args;
    };
    const Case cases[] = {
        {PanelName::Panel_Withdraw, {}},
        {PanelName::Panel_Lottery, {false}},
        {PanelName::Panel_red_bag, {}},
        {PanelName::Panel_PassCheckpoint, {false}},
        {PanelName::Panel_PassCheckpoint, {true}},
        {PanelName::Panel_LevelUp, {}},
        {PanelName::Panel_Restart, {}},
        {PanelName::Panel_GameSite, {}},
        {PanelName::Panel_Phone, {}},
        {PanelName::Panel_SkyCart, {}},
    };
    for (const Case &c : cases)
    {
        const std::string name(ToString(c.panel));
        SCOPED_TRACE(name);
        PanelMgr::GetInstance().ShowPanel(c.panel, c.args);
        Step(40);
        PanelBase *panel = PanelMgr::GetInstance().GetPanel(c.panel);
        ASSERT_NE(panel, nullptr);
        // A card that a dialog shows is a part of it: the controls must not lie under it either.
        ExpectEveryControlReachable(panel->GetNode(), name);
        PanelMgr::GetInstance().DestroyPanel(c.panel);
        AdManager::Instance()->removeNativeAd();
        Step(2);
    }
}

TEST_F(AdLayoutTest, AFullScreenAdCoversTheBannersBandToo)
{
    EnterMainSceneWithItsAds();
    ASSERT_TRUE(Until([] { return AdManager::Instance()->hasRewardAd(); }));
    AdManager::Instance()->showRewardAd([](const std::string &) {});
    ASSERT_TRUE(Until([&] { return AdScreen().ShownFullScreen().has_value(); }));
    engine::Node &strip = BannerStrip();
    const engine::Vec2 centre = strip.LocalToWorld(strip.GetRectMin() + strip.GetRectSize() * 0.5f);
    engine::Node *hit = engine::UiRaycaster::RaycastTopmost(Eng().GetScene(), centre);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->GetName(), "Backdrop") << "a tap there goes to the video, as on a phone";
}

TEST_F(AdLayoutTest, TheBannersTextsFitTheirBoxesOnOneLine)
{
    EnterMainSceneWithItsAds();
    engine::Node &strip = BannerStrip();
    for (const char *path : {"Brand", "Tagline", "Cta/Label"})
    {
        SCOPED_TRACE(path);
        engine::Node *node = strip.Find(path);
        ASSERT_NE(node, nullptr);
        const auto *label = node->GetComponent<engine::Text>();
        ASSERT_NE(label, nullptr);
        const std::string &text = label->GetText();
        const auto glyphs = std::count_if(text.begin(), text.end(),
                                          [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; });
        // A CJK glyph is about one em wide: the line fits when the ems do.
        EXPECT_LE(static_cast<float>(label->GetFontSize()) * static_cast<float>(glyphs), node->GetRectSize().x) << text;
        EXPECT_LE(static_cast<float>(label->GetFontSize()), node->GetRectSize().y) << text;
    }
}

TEST_F(AdLayoutTest, TheNativeCardScalesWithTheCanvasShowsItsPartsAndItsCloseButtonTakesItAway)
{
    EnterMainSceneWithItsAds();
    // The lost game's dialog puts the card low, at its ad backdrop.
    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_PassCheckpoint, ViewArgs{false});
    Step(40);
    ASSERT_EQ(AdScreen().CardCount(), 1);
    const auto &view = dynamic_cast<TopNativeAd &>(*AdManager::Instance()->mNativeAd).mNativeAdView;
    ASSERT_NE(view, nullptr);
    engine::Node *root = AdScreen().Card(platform::DesktopAdNetwork::ViewIdOf(view));
    ASSERT_NE(root, nullptr);
    engine::Node *card = root->Find("Card");
    ASSERT_NE(card, nullptr);
    // The same size on the canvas as on a full-size screen, and on the canvas: nothing draws over it.
    EXPECT_NEAR(card->GetRectSize().x, TopNativeAd::kCardWidth, 3.0f);
    EXPECT_NEAR(card->GetRectSize().y, TopNativeAd::kCardHeight, 3.0f);
    EXPECT_GE(Bottom(*card), -engine::Screen::kReferenceHeight / 2.0f - 0.5f);
    const float bannerTop = Top(BannerStrip());
    EXPECT_GE(Bottom(*card), bannerTop - 0.5f);

    const engine::Vec2 cardMin = card->LocalToWorld(card->GetRectMin());
    const engine::Vec2 cardMax = card->LocalToWorld(card->GetRectMin() + card->GetRectSize());
    for (const char *part : {"Title", "Description", "Btn_NativeCta", "Btn_NativeClick", "AppIcon", "Btn_NativeClose"})
    {
        SCOPED_TRACE(part);
        engine::Node *node = card->Find(part);
        ASSERT_NE(node, nullptr);
        const engine::Vec2 min = node->LocalToWorld(node->GetRectMin());
        const engine::Vec2 max = node->LocalToWorld(node->GetRectMin() + node->GetRectSize());
        EXPECT_GE(min.x, cardMin.x - 0.5f);
        EXPECT_GE(min.y, cardMin.y - 0.5f);
        EXPECT_LE(max.x, cardMax.x + 0.5f);
        EXPECT_LE(max.y, cardMax.y + 0.5f);
        if (engine::Node *label = node->Find("Label"))
        {
            EXPECT_FALSE(label->GetComponent<engine::Text>()->GetText().empty());
            EXPECT_GE(label->GetComponent<engine::Text>()->GetFontSize(), 12) << "readable";
        }
    }

    testing_support::PointerDriver pointer(Eng());
    pointer.Click(testing_support::PointerDriver::ScreenPointOf(*card->Find("Btn_NativeClose")));
    Step(4);
    EXPECT_EQ(AdScreen().CardCount(), 0) << "its close button takes the card away";
    EXPECT_TRUE(PanelMgr::GetInstance().IsOpen(PanelName::Panel_PassCheckpoint)) << "the dialog stays";
}

} // namespace
