#pragma once

#include "ads/AdManager.h"
#include "ads/ThreadManager.h"
#include "base/Settings.h"
#include "engine/Node.h"
#include "platform/desktop/DesktopAdNetwork.h"
#include "platform/desktop/DesktopPlatform.h"
#include "support/LogCapture.h"
#include "support/StoreTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace ads_test
{

constexpr const char *kInterstitial = "b0000000000001";
constexpr const char *kReward = "b0000000000002";
constexpr const char *kBanner = "b0000000000003";
constexpr const char *kNative = "b0000000000004";

/// The ad settings of the tests: the four placements, the application id and key (`key` empty:
/// none), and a quick desktop network that fills every load (`mode` "fill") after about a second.
inline std::string AdSettings(const std::string &mode = "fill",
                              const std::string &key = "0123456789abcdef0123456789abcdef")
{
    std::string ads = R"("ads": {"app_id": "a0123456789abc", "interstitial_id": ")" + std::string(kInterstitial) +
                      R"(", "reward_id": ")" + kReward + R"(", "banner_id": ")" + kBanner + R"(", "native_id": ")" +
                      kNative + "\"";
    if (!key.empty())
    {
        ads += R"(, "app_key": ")" + key + "\"";
    }
    return ads + R"(}, "adnet": {"mode": ")" + mode +
           R"(", "load_delay": "1", "fill_rate": "1", "video_seconds": "3", "interstitial_seconds": "2"})";
}

/// The settings of a scenario with the SDK stand-ins: the analytics project, the host's channel and
/// the ad settings above.
inline std::string GameSettings(const std::string &mode = "fill",
                                const std::string &key = "0123456789abcdef0123456789abcdef")
{
    return R"({"analytics": {"app_id": "0123456789abcdef0123456789abcdef"},
               "host": {"channel": "qlm", "Code": "19"}, )" +
           AdSettings(mode, key) + "}";
}

/// Puts the ad settings, the desktop stand-ins, the main-thread queue and the ad manager in place on
/// `engine`, for scenarios that do not start from a store fixture.
inline void InstallAds(engine::Engine &engine, const std::string &mode = "fill")
{
    std::string error;
    auto settings = base::Settings::Parse("{" + AdSettings(mode) + "}", "test settings", error);
    ASSERT_TRUE(settings) << error;
    base::Settings::Install(*settings);
    platform::DesktopPlatform::Install(engine, base::Settings::Current(), {});
    engine::Node::Create("ThreadManager").AddComponent<ThreadManager>();
    engine::Node::Create("AdManager").AddComponent<AdManager>();
}

/// Whether an information line of `log` contains `needle`.
inline bool Logged(const testing_support::LogCapture &log, const std::string &needle)
{
    const auto lines = log.Texts(engine::LogLevel::Info);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &line) { return line.find(needle) != std::string::npos; });
}

/// Steps `step` until `done` holds or `seconds` of game time have passed; true when it holds.
inline bool StepUntil(const std::function<void()> &step, const std::function<bool()> &done, int frames = 900)
{
    for (int i = 0; i < frames && !done(); ++i)
    {
        step();
    }
    return done();
}

/// The ad manager and the main-thread queue on the real engine, over the desktop ad network.
class AdFixture : public testing_support::StoreTest
{
  protected:
    std::string SettingsJson() const override
    {
        return GameSettings(mode, key);
    }
    void SetUp() override
    {
        StoreTest::SetUp();
        engine::Node::Create("ThreadManager").AddComponent<ThreadManager>();
        engine::Node::Create("AdManager").AddComponent<AdManager>();
        Step(1);
    }

    AdManager &Ads()
    {
        return *AdManager::Instance();
    }
    platform::DesktopAdNetwork &Net()
    {
        return dynamic_cast<platform::DesktopAdNetwork &>(*platform::AdNetwork::Current());
    }
    bool Until(const std::function<bool()> &done, int frames = 900)
    {
        return StepUntil([this] { Step(1); }, done, frames);
    }
    static bool Ready(const std::shared_ptr<AdWrap> &ad)
    {
        return ad != nullptr && ad->isAdReady();
    }
    /// Waits for the network's start and for a video, an interstitial and a native ad to be ready.
    void Started()
    {
        ASSERT_TRUE(
            Until([&] { return Ready(Ads().mRewardAd) && Ready(Ads().mInterstitialAd) && Ready(Ads().mNativeAd); }))
            << "the ads were not cached";
    }
    /// Waits for the full-screen ad, waits out its countdown and closes it.
    void WatchToTheEnd(bool clickFirst = false)
    {
        auto &screen = Net().Screen();
        ASSERT_TRUE(Until([&] { return screen.ShownFullScreen().has_value(); })) << "no full-screen ad came up";
        if (clickFirst)
        {
            ASSERT_TRUE(screen.PressClick());
            Step(2);
        }
        ASSERT_TRUE(Until([&] { return screen.ShownFullScreen() && screen.ShownFullScreen()->closable; }));
        ASSERT_TRUE(screen.PressClose());
        Step(3); // the close reaches the wrapper, then its work the main thread
    }
    /// Host messages ("sendMsg") with `msg`.
    int HostSends(const std::string &msg) const
    {
        int count = 0;
        for (const auto &call : HostCalls())
        {
            count += call["method"] == "sendMsg" && call["args"][0] == msg ? 1 : 0;
        }
        return count;
    }

    std::string mode = "fill";
    std::string key = "0123456789abcdef0123456789abcdef";
};

} // namespace ads_test
