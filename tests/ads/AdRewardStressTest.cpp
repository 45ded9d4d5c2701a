// Rewards that the ad network's thread hands to the main thread, under load: many shows, callbacks
// at moments the game does not choose, dialogs destroyed before their reward arrives.
#include "ads/ThreadManager.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Time.h"
#include "platform/DesktopAdNetwork.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

namespace
{

constexpr const char *kVideo = "b00000000000a1";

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

/// The game's side of a rewarded show, as small as the contract: the reward callback sits in a slot
/// that the main thread fills before each show and the network's thread takes (and clears) on a click or
/// a rewarded close, so a show pays at most once.
class RewardListener final : public platform::RewardedVideoListener
{
  public:
    using Reward = std::function<void()>;

    void Arm(Reward reward)
    {
        std::lock_guard lock(m_mutex);
        m_reward = std::move(reward);
    }
    /// A reward waits to be paid.
    bool Armed()
    {
        std::lock_guard lock(m_mutex);
        return m_reward != nullptr;
    }
    void OnRewardedVideoClicked(const std::string &, const platform::AdCallbackInfo &) override
    {
        Pay();
    }
    void OnRewardedVideoClosed(const std::string &, bool rewarded, const platform::AdCallbackInfo &) override
    {
        if (rewarded)
        {
            Pay();
        }
    }

  private:
    void Pay()
    {
        Reward reward;
        {
            std::lock_guard lock(m_mutex);
            reward = std::exchange(m_reward, nullptr);
        }
        if (reward)
        {
            reward();
        }
    }

    std::mutex m_mutex;
    Reward m_reward;
};

class AdRewardStressTest : public testing_support::EngineTest
{
};

TEST_F(AdRewardStressTest, EveryRewardRunsOnceOnTheMainThreadOnePerFrameInOrder)
{
    constexpr int kShows = 1000;
    ThreadManager &threads = engine::Node::Create("ThreadManager").AddComponent<ThreadManager>();
    Step(1);

    // The network runs free on its own clock: its callbacks race the frames.
    platform::DesktopAdNetwork::Options options;
    options.lockstep = false;
    options.loadDelay = 0.0005;
    options.fillRate = 1.0;
    options.videoSeconds = 0.0;
    options.callbackJitter = 0.002;
    options.seed = 11;
    auto &network = platform::DesktopAdNetwork::InstallOn(Eng(), options);
    auto listener = std::make_shared<RewardListener>();
    network.SetRewardedVideoListener(listener);
    network.Initialize("a0123456789abc", "0123456789abcdef0123456789abcdef", {});
    std::this_thread::sleep_for(std::chrono::milliseconds(350));

    std::mutex deliveriesMutex;
    std::vector<Delivery> deliveries;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::mt19937 random(5);
    int destroyedEarly = 0;
    std::vector<engine::Ref<RewardDialog>> dialogs;
    const auto waitFor = [&](auto done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            Step(1);
            std::this_thread::yield();
        }
        return done();
    };

    for (int show = 0; show < kShows; ++show)
    {
        network.LoadRewardedVideo(kVideo, {});
        ASSERT_TRUE(waitFor([&] { return network.IsRewardedVideoReady(kVideo); })) << "show " << show;
        engine::Node &node = engine::Node::Create("Dialog");
        RewardDialog &dialog = node.AddComponent<RewardDialog>();
        dialog.show = show;
        const engine::Ref<RewardDialog> handle = dialog;
        dialogs.push_back(handle);
        listener->Arm(
            [&threads, &deliveriesMutex, &deliveries, mainThread, handle, show]
            {
                threads.runOnMainThread(
                    [&deliveriesMutex, &deliveries, mainThread, handle, show]
                    {
                        RewardDialog *target = handle.Get();
                        if (target != nullptr)
                        {
                            EXPECT_EQ(target->show, show);
                            target->rewards++;
                        }
                        std::lock_guard lock(deliveriesMutex);
                        deliveries.push_back({show, engine::Time::FrameCount(),
                                              std::this_thread::get_id() == mainThread, target != nullptr});
                    });
            });
        network.ShowRewardedVideo(kVideo);
        ASSERT_TRUE(waitFor(
            [&]
            {
                const auto shown = network.Screen().ShownFullScreen();
                return shown && shown->closable;
            }))
            << "show " << show;
        const unsigned roll = random() % 10;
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
        // As the game does, the next video is asked for once the close has come.
        ASSERT_TRUE(waitFor([&] { return !listener->Armed(); })) << "show " << show;
    }
    const auto delivered = [&]
    {
        std::lock_guard lock(deliveriesMutex);
        return deliveries.size() >= kShows && threads.Pending() == 0;
    };
    ASSERT_TRUE(waitFor(delivered));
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
