// Rewards of the game's ad manager that the ad network's thread hands to the main thread, under load: many shows,
// callbacks at moments the game does not choose, dialogs destroyed before their reward arrives.
#include "ads/AdManager.h"
#include "ads/ThreadManager.h"
#include "base/Settings.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

namespace
{

/// Where a show's reward lands: a dialog that the player may close before it comes.
class RewardDialog final : public engine::Component
{
  public:
    int rewards = 0;
    int show = -1;
};

/// What a reward did when it ran on the main thread.
struct Delivery
{
    int show;
    std::uint64_t frame;
    bool onMainThread;
    bool dialogPresent;
};

class AdRewardStressTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        std::string error;
        auto settings = base::Settings::Parse(R"({"ads": {"app_id": "a0123456789abc",
            "app_key": "0123456789abcdef0123456789abcdef", "reward_id": "b00000000000a1"}})",
                                              "stress settings", error);
        ASSERT_TRUE(settings) << error;
        base::Settings::Install(*settings);
    }
};

TEST_F(AdRewardStressTest, EveryRewardRunsOnceOnTheMainThreadOnePerFrameInOrder)
{
    constexpr int kShows = 1000;
    engine::Node::Create("ThreadManager").AddComponent<ThreadManager>();
    // The network runs free on its own clock: its callbacks race the frames. A reload takes longer than
    // the callbacks' jitter, as on a phone, where the next video cannot be up before the last one closed.
    platform::DesktopAdNetwork::Options options;
    options.lockstep = false;
    options.loadDelay = 0.003;
    options.fillRate = 1.0;
    options.videoSeconds = 0.0;
    options.callbackJitter = 0.0005;
    options.seed = 11;
    auto &network = platform::DesktopAdNetwork::InstallOn(Eng(), options);
    AdManager &ads = engine::Node::Create("AdManager").AddComponent<AdManager>();
    Advance(AdManager::kInitDelay + 0.1);

    std::mutex deliveriesMutex;
    std::vector<Delivery> deliveries;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mt19937 random(5);
    int destroyedEarly = 0;
    std::vector<engine::Ref<RewardDialog>> dialogs;
    std::vector<unsigned> rolls;
    const auto waitFor = [&](auto done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            Step(1);
            std::this_thread::sleep_for(std::chrono::microseconds(50)); // the network's thread gets its turn
        }
        return done();
    };

    for (int show = 0; show < kShows; ++show)
    {
        ASSERT_TRUE(waitFor([&] { return ads.hasRewardAd(); })) << "show " << show;
        engine::Node &node = engine::Node::Create("Dialog");
        RewardDialog &dialog = node.AddComponent<RewardDialog>();
        dialog.show = show;
        const engine::Ref<RewardDialog> handle = dialog;
        dialogs.push_back(handle);
        ads.showRewardAd(AdManager::OnMainThread(
            [&deliveriesMutex, &deliveries, mainThread, handle, show]
            {
                RewardDialog *target = handle.Get();
                if (target != nullptr)
                {
                    EXPECT_EQ(target->show, show);
                    target->rewards++;
                }
                std::lock_guard lock(deliveriesMutex);
                deliveries.push_back(
                    {show, engine::Time::FrameCount(), std::this_thread::get_id() == mainThread, target != nullptr});
            }));
        ASSERT_TRUE(waitFor(
            [&]
            {
                const auto shown = network.Screen().ShownFullScreen();
                return shown && shown->closable;
            }))
            << "show " << show;
        const unsigned roll = random() % 10;
        rolls.push_back(roll);
        if (roll < 3)
        {
            network.Screen().PressClick(); // the click pays; the close after it must not pay again
        }
        if (roll % 4 == 1)
        {
            engine::Destroy(node); // the player left the dialog before the reward came
            ++destroyedEarly;
        }
        ASSERT_TRUE(network.Screen().PressClose());
        Step(static_cast<int>(random() % 3));
    }
    const auto delivered = [&]
    {
        std::lock_guard lock(deliveriesMutex);
        return deliveries.size() >= kShows && ThreadManager::Pending() == 0;
    };
    if (!waitFor(delivered))
    {
        std::vector<bool> seen(kShows);
        for (const Delivery &d : deliveries)
            seen[d.show] = true;
        for (int i = 0; i < kShows; ++i)
            if (!seen[i])
                ADD_FAILURE() << "missing " << i << " roll " << rolls[i];
    }
    ASSERT_TRUE(waitFor(delivered)) << deliveries.size() << " rewards, " << ThreadManager::Pending() << " pending";
    Step(30);

    std::lock_guard lock(deliveriesMutex);
    ASSERT_EQ(deliveries.size(), static_cast<std::size_t>(kShows)) << "a reward ran twice or went missing";
    int absent = 0;
    for (int i = 0; i < kShows; ++i)
    {
        EXPECT_EQ(deliveries[i].show, i) << "out of order";
        EXPECT_TRUE(deliveries[i].onMainThread);
        if (i > 0)
        {
            EXPECT_GT(deliveries[i].frame, deliveries[i - 1].frame) << "two rewards in one frame";
        }
        absent += deliveries[i].dialogPresent ? 0 : 1;
    }
    // Dialogs destroyed before their reward ran saw nothing; the rest got exactly one.
    EXPECT_GT(destroyedEarly, 100);
    EXPECT_GT(absent, 0);
    EXPECT_LE(absent, destroyedEarly);
    int alive = 0;
    for (const engine::Ref<RewardDialog> &handle : dialogs)
    {
        if (const RewardDialog *dialog = handle.Get())
        {
            ++alive;
            EXPECT_EQ(dialog->rewards, 1) << "show " << dialog->show;
        }
    }
    EXPECT_EQ(alive, kShows - destroyedEarly);
}

} // namespace
