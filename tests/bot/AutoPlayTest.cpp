// The bot on the real game: the start scene, the loading scene, the main scene and its dialogs.
#include "bot/AutoPlay.h"

#include "ads/AdFixture.h"
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "data/DataManager.h"
#include "data/SphereInfo.h"
#include "engine/Device.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Screen.h"
#include "support/DevServer.h"
#include "support/EngineTest.h"
#include "support/OffscreenShot.h"
#include "support/StoreTest.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"
#include "ui/SceneBase.h"
#include "ui/SceneMgr.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{

class AutoPlayTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    }
    void TearDown() override
    {
        engine::Device::ForceReachability(std::nullopt);
        EngineTest::TearDown();
    }
    AutoPlay &StartGame(int launches, std::uint32_t seed)
    {
        Config::SetRandomSeed(seed);
        EXPECT_NE(Eng().GetResources().Instantiate("Start"), nullptr);
        AutoPlay &bot = engine::Node::Create("AutoPlay").AddComponent<AutoPlay>();
        bot.Configure(launches, seed);
        return bot;
    }
    void PlayUntilDone(AutoPlay &bot, int maxFrames = 60 * 600)
    {
        for (int i = 0; i < maxFrames && !bot.Done(); ++i)
        {
            Step(1);
        }
        ASSERT_TRUE(bot.Done());
        ASSERT_FALSE(bot.Stalled());
    }
    static int SpheresOnBoard()
    {
        int count = 0;
        engine::Node *board = Config::SphereParent.Get();
        for (std::size_t i = 0; board != nullptr && i < board->ChildCount(); ++i)
        {
            const engine::Node *child = board->GetChild(i);
            count += child->GetComponent<ClassSphere>() != nullptr && !child->IsDestroyRequested() ? 1 : 0;
        }
        return count;
    }
};

TEST_F(AutoPlayTest, TheBotShootsThroughTheDragAreaAndEverySphereLeavesTheSlotAlongItsAim)
{
    AutoPlay &bot = StartGame(6, 11);
    PlayUntilDone(bot);
    const AutoPlay::Summary summary = bot.Result();
    EXPECT_EQ(summary.launches, 6);
    EXPECT_EQ(SceneMgr::GetInstance().current()->type(), SceneType::Scene_Main);
    // The spheres were shot, not placed: each left the slot upward at the launch speed.
    EXPECT_GE(SpheresOnBoard(), 1);
    EXPECT_GT(Config::QQMove.y, 0.0f);
    EXPECT_NEAR(std::hypot(Config::QQMove.x, Config::QQMove.y), 10.0f, 1e-3f);
}

// In a window of half the size, an ad over the lower part of the launch slot (taller than the band the
// banner keeps) takes no press of the bot's: it shoots from the part of the drag area that shows.
TEST_F(AutoPlayTest, AnAdOverTheSlotsLowerPartDoesNotStopTheBotInAWindow)
{
    engine::Screen::SetSize(540, 960);
    AutoPlay &bot = StartGame(6, 11);
    for (int i = 0; i < 900 && (SceneMgr::GetInstance().current() == nullptr ||
                                SceneMgr::GetInstance().current()->type() != SceneType::Scene_Main);
         ++i)
    {
        Step(1);
    }
    engine::Node &overlay = engine::Node::CreateUi("AdOverlay");
    overlay.SetSizeDelta({engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight});
    overlay.AddComponent<engine::Canvas>().SetSortingOrder(31500);
    engine::Node &strip = engine::Node::CreateUi("Strip", &overlay);
    strip.SetAnchoredPosition({0.0f, -800.0f});
    strip.SetSizeDelta({engine::Screen::kReferenceWidth, 320.0f}); // up to 10 units under the slot's centre
    strip.AddComponent<engine::Image>().SetRaycastTarget(true);

    PlayUntilDone(bot, 60 * 300);
    EXPECT_EQ(bot.Result().launches, 6);
}

TEST_F(AutoPlayTest, AnOpenDialogIsClosedWithItsOwnButtonAndTheRestartClearsTheBoard)
{
    AutoPlay &bot = StartGame(1000, 4);
    for (int i = 0; i < 60 * 40 && bot.Result().launches < 8; ++i)
    {
        Step(1);
    }
    ASSERT_GE(bot.Result().launches, 8);
    ASSERT_GT(SpheresOnBoard(), 0);
    // The player asks for a restart; no video is ready, so the dialog's continue restarts for free.
    PanelMgr::GetInstance().ShowPanel(PanelName::Panel_Restart);
    ASSERT_TRUE(PanelMgr::GetInstance().IsOpen(PanelName::Panel_Restart));
    const int launchesBefore = bot.Result().launches;
    for (int i = 0; i < 120 && PanelMgr::GetInstance().IsOpen(PanelName::Panel_Restart); ++i)
    {
        Step(1);
        EXPECT_EQ(bot.Result().launches, launchesBefore) << "no shot while a dialog is open";
    }
    EXPECT_FALSE(PanelMgr::GetInstance().IsOpen(PanelName::Panel_Restart));
    Step(2);
    EXPECT_EQ(SpheresOnBoard(), 0);
    EXPECT_EQ(DataManager::getScore(), 0);
    // And the game goes on.
    for (int i = 0; i < 60 * 5 && bot.Result().launches == launchesBefore; ++i)
    {
        Step(1);
    }
    EXPECT_GT(bot.Result().launches, launchesBefore);
}

TEST_F(AutoPlayTest, QuittingAndStartingAgainBringsBackTheBoardAsItWas)
{
    AutoPlay &bot = StartGame(25, 9);
    PlayUntilDone(bot);
    // The bot's end is a quit, and the quit saved the landed spheres.
    const std::vector<SphereInfo> saved = DataManager::getSphereInfo();
    ASSERT_FALSE(saved.empty());
    EXPECT_LE(static_cast<int>(saved.size()), SpheresOnBoard()) << "spheres in flight are not saved";

    RestartEngine();
    engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    ASSERT_NE(Eng().GetResources().Instantiate("Start"), nullptr);
    for (int i = 0; i < 600; ++i)
    {
        Step(1);
        SceneBase *scene = SceneMgr::GetInstance().current();
        if (scene != nullptr && scene->type() == SceneType::Scene_Main)
        {
            break;
        }
    }
    ASSERT_EQ(SceneMgr::GetInstance().current()->type(), SceneType::Scene_Main);
    // Before any physics step: every saved sphere is back with its number where it was.
    engine::Node *board = Config::SphereParent.Get();
    ASSERT_NE(board, nullptr);
    std::vector<SphereInfo> restored;
    for (std::size_t i = 0; i < board->ChildCount(); ++i)
    {
        const engine::Node *child = board->GetChild(i);
        if (const auto *sphere = child->GetComponent<ClassSphere>())
        {
            const engine::Vec2 pos = child->GetAnchoredPosition();
            restored.push_back({});
            restored.back().num = sphere->SphereNum();
            restored.back().pos = {pos.x, pos.y};
        }
    }
    ASSERT_EQ(restored.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_EQ(restored[i].num, saved[i].num) << i;
        EXPECT_NEAR(restored[i].pos[0], saved[i].pos[0], 1e-3) << i;
        EXPECT_NEAR(restored[i].pos[1], saved[i].pos[1], 1e-3) << i;
    }
}

/// The bot in front of a locked red packet, with and without a video to open it.
class AutoPlayRedBagTest : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        return ads_test::GameSettings(mode);
    }
    void TearDown() override
    {
        engine::Device::ForceReachability(std::nullopt);
        StoreTest::TearDown();
    }
    /// The bot's game up to its first launch, then a locked red packet at a balance of 5.
    AutoPlay &OfferALockedPacket()
    {
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        EXPECT_NE(Eng().GetResources().Instantiate("Start"), nullptr);
        AutoPlay &bot = engine::Node::Create("AutoPlay").AddComponent<AutoPlay>();
        bot.Configure(1000, 5);
        for (int i = 0; i < 60 * 30 && bot.Result().launches < 1; ++i)
        {
            Step(1);
        }
        EXPECT_GE(bot.Result().launches, 1);
        // Whatever the first merges offered is over; the packet under test is the one on screen.
        for (int i = 0; i < 60 * 10 && PanelMgr::GetInstance().AnyOpen(); ++i)
        {
            Step(1);
        }
        DataManager::setCurrentMoney(5.0f);
        PanelMgr::GetInstance().ShowPanel(PanelName::Panel_red_bag, {1});
        EXPECT_TRUE(PanelMgr::GetInstance().IsOpen(PanelName::Panel_red_bag));
        return bot;
    }
    /// Steps until the red packet has gone; the seconds that took.
    double UntilThePacketIsGone()
    {
        int frames = 0;
        for (; frames < 60 * 30 && PanelMgr::GetInstance().IsOpen(PanelName::Panel_red_bag); ++frames)
        {
            Step(1);
        }
        EXPECT_FALSE(PanelMgr::GetInstance().IsOpen(PanelName::Panel_red_bag));
        return frames / 60.0;
    }

    std::string mode = "fill";
};

TEST_F(AutoPlayRedBagTest, TheBotOpensALockedPacketWithAVideo)
{
    AutoPlay &bot = OfferALockedPacket();
    const AutoPlay::Summary before = bot.Result();
    UntilThePacketIsGone();
    const AutoPlay::Summary after = bot.Result();
    EXPECT_EQ(after.redPackets, before.redPackets + 1);
    EXPECT_EQ(after.videos, before.videos + 1);
    EXPECT_GT(DataManager::getCurrentMoney(), 5.0f);
    EXPECT_EQ(DataManager::getGiveUpNum(), 0);
}

class AutoPlayRedBagNoFillTest : public AutoPlayRedBagTest
{
  public:
    AutoPlayRedBagNoFillTest()
    {
        mode = "no_fill";
    }
};

TEST_F(AutoPlayRedBagNoFillTest, WithoutAVideoTheBotGivesThePacketUpOnceItsCloseButtonShows)
{
    AutoPlay &bot = OfferALockedPacket();
    const AutoPlay::Summary before = bot.Result();
    EXPECT_GE(UntilThePacketIsGone(), 2.0);
    EXPECT_EQ(bot.Result().redPackets, before.redPackets);
    EXPECT_FLOAT_EQ(DataManager::getCurrentMoney(), 5.0f);
    EXPECT_EQ(DataManager::getGiveUpNum(), 1);
}

std::string RunBot(const std::string &args)
{
    const std::string command = std::string("'") + MORVESSA_EXE + "' --headless " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 512> buffer{};
    while (pipe && fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr)
    {
        out += buffer.data();
    }
    return out;
}

/// The arguments that point the game at `server`, quoted for the shell.
std::string ServerArgs(const testing_support::DevServer &server)
{
    std::string args;
    for (const std::string &arg : server.GameArgs())
    {
        args += "'" + arg + "' ";
    }
    return args;
}

/// The number after `field` in a summary line, or -1.
int SummaryField(const std::string &line, const std::string &field)
{
    std::smatch match;
    return std::regex_search(line, match, std::regex(", " + field + " ([0-9]+)")) ? std::stoi(match[1]) : -1;
}

TEST(AutoPlayRunTest, OneSeedPlaysOneGameWithItsAds)
{
    // The example settings carry the ad ids: the desktop ad network fills at its default rate.
    const std::string settings =
        "--settings '" + (std::filesystem::path(MORVESSA_ASSET_DIR).parent_path() / "settings.example.json").string() +
        "' ";
    const std::string first = RunBot(settings + "--autoplay 150 --seed 7");
    const std::string again = RunBot(settings + "--autoplay 150 --seed 7");
    ASSERT_NE(first.find("autoplay: launches 150, merges "), std::string::npos) << first;
    EXPECT_NE(first.find(", seed 7\n"), std::string::npos) << first;
    EXPECT_EQ(first, again);
    EXPECT_GT(SummaryField(first, "videos"), 0) << first;
    EXPECT_GT(SummaryField(first, "interstitials"), 0) << first;
    EXPECT_GT(SummaryField(first, "refills"), 0) << first;
    // A different seed aims differently, and over the shots that shows in the result.
    EXPECT_NE(RunBot(settings + "--autoplay 150 --seed 8"), first);
}

TEST(AutoPlayRunTest, TheBotWithdrawsWhenTheRulesAllowAndLeavesTheDialog)
{
    // An account the rules let withdraw the newcomer 100 at once: 120 yuan, the 100 tier's 3 days,
    // WeChat bound.
    testing_support::DevServer server;
    const std::filesystem::path data = testing_support::MakeTempDir("morvessa-bot-withdraw-");
    const std::string device = engine::Device::GetDeviceUniqueIdentifier(data);
    server.SignInFor(data);
    const std::int64_t user = server.SetAccount(
        {{"device_id", device}, {"balance_cents", 12000}, {"active_days", 3}, {"wechat_openid", "wx-bot"}})["user_id"];
    const std::string args = ServerArgs(server);
    const std::string summary = RunBot(args + "--autoplay 20 --seed 5 --data-dir '" + data.string() + "'");
    ASSERT_NE(summary.find("autoplay: launches 20, "), std::string::npos) << summary;
    EXPECT_EQ(SummaryField(summary, "withdrawals"), 1) << summary;
    const nlohmann::json paid = server.Admin("GET", "/admin/withdrawals?user_id=" + std::to_string(user));
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0]["amount_cents"], 10000);
    // The red packets the bot opened went on top of the 20 that were left, on both sides alike.
    engine::Preferences prefs(data / "preferences.sqlite3");
    const std::int64_t clientCents = std::llround(prefs.GetFloat("key_current_money") * 100.0);
    EXPECT_EQ(clientCents, server.Account(device)["balance_cents"].get<std::int64_t>());
    EXPECT_GE(clientCents, 2000);
    std::filesystem::remove_all(data);
}

/// How a bot game drawn part by part compared with whole draws of the same frames.
struct PartDrawing
{
    int compared = 0;
    int exact = 0;
    int worst = 0; // the largest difference of a colour channel
    engine::RenderStats stats;
};

/// Plays a short bot game offscreen, drawn as a window draws it (only the changed parts of each frame)
/// and compares what is on the target with the whole scene drawn afresh every half second.
PartDrawing DrawPartByPart(engine::Engine &engine, bool prescale, const std::function<AutoPlay &()> &startGame)
{
    PartDrawing out;
    engine::OffscreenTarget *target = testing_support::OffscreenShot::Attach(engine);
    EXPECT_NE(target, nullptr);
    if (target == nullptr)
    {
        return out;
    }
    auto &renderer = engine.GetService<engine::Renderer>();
    renderer.SetPrescaling(prescale);
    AutoPlay &bot = startGame();
    const auto picture = [&]
    {
        const SDL_Surface *s = target->GetSurface();
        const auto *bytes = static_cast<const std::uint8_t *>(s->pixels);
        return std::vector<std::uint8_t>(bytes, bytes + static_cast<std::size_t>(s->pitch) * s->h);
    };
    for (int frame = 1; frame <= 60 * 300 && !bot.Done(); ++frame)
    {
        engine.StepFrames(1);
        if (frame % 30 != 0)
        {
            continue;
        }
        const std::vector<std::uint8_t> drawn = picture();
        renderer.Render(); // the next frame is drawn whole again
        const std::vector<std::uint8_t> whole = picture();
        int worst = 0;
        for (std::size_t k = 0; k < whole.size(); ++k)
        {
            worst = std::max(worst, std::abs(int{whole[k]} - int{drawn[k]}));
        }
        ++out.compared;
        out.exact += worst == 0 ? 1 : 0;
        out.worst = std::max(out.worst, worst);
    }
    EXPECT_TRUE(bot.Done());
    out.stats = renderer.GetStats();
    return out;
}

// Textures scaled once, as in a window: the same, except where a part drawn with scaling on the fly
// before its scaled copy was made differs from the copy by a rounding step; never by more.
TEST_F(AutoPlayTest, AGameDrawnPartByPartWithScaledCopiesShowsWhatAWholeDrawShows)
{
    const PartDrawing result = DrawPartByPart(Eng(), true, [this]() -> AutoPlay & { return StartGame(4, 5); });
    EXPECT_GT(result.compared, 5);
    EXPECT_LE(result.worst, 2);
    EXPECT_GT(result.exact * 2, result.compared) << "most comparisons are pixel for pixel";
    EXPECT_GT(result.stats.framesPartial, result.stats.framesDrawn / 2) << "most frames change only a part";
}

TEST(AutoPlayRunTest, TheBotSpinsEveryChanceOfTheWheelAndBothSidesKeepTheSameLottery)
{
    testing_support::DevServer server;
    const std::filesystem::path data = testing_support::MakeTempDir("morvessa-bot-wheel-");
    const std::string device = engine::Device::GetDeviceUniqueIdentifier(data);
    {
        // Four chances saved from before; the new day adds its own.
        engine::Preferences prefs(data / "preferences.sqlite3");
        prefs.SetInt("key_current_lottery", 4);
        prefs.SetFloat("key_current_money", 20.0f);
    }
    server.SignInFor(data);
    // The server knows the chances the game saved and the new day's.
    server.SetAccount({{"device_id", device}, {"balance_cents", 2000}, {"spin_chances", 5}});
    const std::string args = ServerArgs(server);
    const std::string summary = RunBot(args + "--autoplay 40 --seed 3 --data-dir '" + data.string() + "'");
    ASSERT_NE(summary.find("autoplay: launches 40, "), std::string::npos) << summary;
    EXPECT_GE(SummaryField(summary, "spins"), 4) << summary;
    engine::Preferences prefs(data / "preferences.sqlite3");
    const nlohmann::json account = server.Account(device);
    EXPECT_EQ(prefs.GetInt("key_current_lottery", -1), 0) << "every chance was spun";
    EXPECT_EQ(account["lottery"]["lotteryNum"], 0);
    EXPECT_FLOAT_EQ(account["lottery"]["allDebrisNum"].get<float>(), prefs.GetFloat("key_current_Debris", -1.0f));
    EXPECT_GT(prefs.GetFloat("key_current_Debris", 0.0f), 0.0f) << "fragments were won";
    EXPECT_EQ(std::llround(prefs.GetFloat("key_current_money") * 100.0), account["balance_cents"].get<std::int64_t>())
        << "the wheel's cash prizes to the cent";
    std::filesystem::remove_all(data);
}

} // namespace
