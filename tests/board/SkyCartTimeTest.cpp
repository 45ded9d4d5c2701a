/*
 * Runs the sky-cart countdown on stepped game time and checks its label, when the button hides and
 * whether it comes back. A test saves its countdown length and home-screen flag through Start,
 * then steps frames by hand. The two RunUntil helpers poll the button's active state and hand over
 * through shownAt, which marks the start of the current showing. An empty result means the limit
 * ran out, which is what the stay-hidden tests expect.
 */
#include "board/SkyCartTime.h"

#include "data/HttpDataManager.h"
#include "engine/Node.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "net/NoticeHttp.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

class SkyCartTimeTest : public testing_support::EngineTest
{
  protected:
    /// The sky-cart button with its label, counting down from `seconds`.
    void Start(int seconds, bool onHome = true)
    {
        ConfigInfo config = HttpDataManager::GetConfigInfo();
        config.taobao_appear_time = seconds;
        config.taobao__icon_home = onHome;
        // Saved before the timer component is added, so the timer finds these values whenever it
        // first reads them.
        HttpDataManager::saveConfig(config);
        button = &engine::Node::CreateUi("Btn_FlyCart");
        label = &engine::Node::CreateUi("Time_", button).AddComponent<engine::Text>();
        timer = &button->AddComponent<SkyCartTime>();
        shownAt = engine::Time::GameTime();
    }
    /// Steps of `dt` until the button hides; its game time since it was shown, or none within `limit`.
    std::optional<double> RunUntilHidden(double limit, double dt)
    {
        // The limit counts from this call but the result counts from shownAt, so time stepped
        // before the call is part of the measured showing.
        const double from = engine::Time::GameTime();
        while (engine::Time::GameTime() - from < limit)
        {
            Step(1, dt);
            if (!button->ActiveSelf())
            {
                return engine::Time::GameTime() - shownAt;
            }
        }
        return std::nullopt;
    }
    /// Steps of `dt` until the button shows again; its game time since `from`, or none within `limit`.
    std::optional<double> RunUntilShown(double limit, double dt)
    {
        const double from = engine::Time::GameTime();
        while (engine::Time::GameTime() - from < limit)
        {
            Step(1, dt);
            if (button->ActiveSelf())
            {
                shownAt = engine::Time::GameTime();
                return shownAt - from;
            }
        }
        return std::nullopt;
    }

    engine::Node *button = nullptr;
    engine::Text *label = nullptr;
    SkyCartTime *timer = nullptr;
    double shownAt = 0.0;
};

TEST_F(SkyCartTimeTest, NinetySecondsShowThirtyFirstWrapAtTheMinuteHideAndComeBackTwoMinutesLater)
{
    Start(90);
    Step(1, 0.05);
    EXPECT_EQ(label->GetText(), "30.0") << "90 modulo 60";
    bool wrapped = false;
    std::string last = label->GetText();
    // The label needs about 30 s to fall from 30.0 to 0.0, so 700 steps of 0.05 s leave 5 s to
    // spare.
    for (int i = 0; i < 700 && !wrapped; ++i) // 35 s
    {
        Step(1, 0.05);
        // Compares the texts of two successive steps; steps longer than the 0.1 s tick could skip
        // one of them and miss the wrap.
        wrapped = last == "0.0" && label->GetText() == "59.9";
        last = label->GetText();
    }
    EXPECT_TRUE(wrapped) << "from 0.0 on to 59.9, at " << last;

    const auto hidden = RunUntilHidden(100.0, 0.05);
    ASSERT_TRUE(hidden);
    EXPECT_NEAR(*hidden, 90.1, 0.15);

    const auto back = RunUntilShown(130.0, 0.25);
    ASSERT_TRUE(back);
    // The wait starts at the step that hid the button, and the tolerance of 0.3 s covers one
    // polling step of 0.25 s.
    EXPECT_NEAR(*back, SkyCartTime::kReturnDelay, 0.3);
    Step(1, 0.05);
    EXPECT_EQ(label->GetText(), "30.0") << "the countdown starts over";
}

TEST_F(SkyCartTimeTest, ADismissedSkyCartStaysHiddenAndZeroHidesAtTheFirstTick)
{
    engine::Preferences::Get().SetInt("FlyCart", 1);
    Start(0);
    Step(1, 0.05);
    EXPECT_TRUE(button->ActiveSelf());
    Step(1, 0.05);
    EXPECT_FALSE(button->ActiveSelf()) << "hidden at the first tick, 0.1 s";
    EXPECT_FALSE(RunUntilShown(300.0, 0.25)) << "dismissed for the day";
}

TEST_F(SkyCartTimeTest, AHostDismissalWhileTheReturnIsScheduledHoldsForTheDay)
{
    // No dismissal is stored yet, so running out schedules a return; the dismissal below must
    // still win when that return comes due.
    Start(0);
    Step(2, 0.05);
    ASSERT_FALSE(button->ActiveSelf()) << "time up: the return is scheduled";
    engine::Node::Create("NoticeHttp").AddComponent<NoticeHttp>().BackCloseSkyCart();
    EXPECT_FALSE(RunUntilShown(300.0, 0.25)) << "the scheduled return must not bring it back";
}

TEST_F(SkyCartTimeTest, TheHomeScreenShowsNoSkyCartWhenTheConfigurationSaysSo)
{
    Start(90, false);
    Step(1);
    EXPECT_FALSE(button->ActiveSelf());
    // Waits well past the return delay, so a return scheduled by mistake would show up here.
    EXPECT_FALSE(RunUntilShown(300.0, 0.25));
}

} // namespace
