/*
 * Drives routines and delayed calls frame by frame and checks when they run, when they stop and
 * what a failure does to the others. Waiter's coroutines record their progress in its public
 * fields, which the tests read between calls to Step and Advance. Caller does the same for delayed
 * calls by appending names to a list. A start runs a routine to its first wait, so the expected
 * step counts are one more than the frames stepped.
 */
#include "engine/Routine.h"

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Time.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

using engine::Node;

namespace
{

class Waiter : public engine::Component
{
  public:
    // Negative until the wait has ended, so a test can tell a routine that is still waiting from
    // one that has resumed.
    double resumedAtReal = -1.0;
    double resumedAtGame = -1.0;
    int steps = 0;

    engine::Routine WaitGame(double seconds)
    {
        co_await engine::WaitForSeconds(seconds);
        resumedAtReal = engine::Time::RealTime();
        resumedAtGame = engine::Time::GameTime();
    }
    engine::Routine WaitReal(double seconds)
    {
        co_await engine::WaitForSecondsRealtime(seconds);
        resumedAtReal = engine::Time::RealTime();
    }
    engine::Routine CountFrames()
    {
        for (;;)
        {
            // Counted before the wait, so the start itself gives 1 and each later frame adds one
            // until something stops the routine.
            ++steps;
            co_await engine::NextFrame();
        }
    }
    engine::Routine StopsItself()
    {
        ++steps;
        co_await engine::NextFrame();
        StopAllRoutines();
        ++steps; // still runs to its next wait: a routine is never cut off mid-step
        co_await engine::NextFrame();
        // Not reached: the stop takes hold at the wait above, which leaves steps at 2.
        ++steps;
    }
    engine::Routine Throws()
    {
        // Waiting first makes the exception come out of a later frame and not out of StartRoutine.
        co_await engine::NextFrame();
        throw std::runtime_error("boom");
    }
};

class RoutineTest : public testing_support::EngineTest
{
  protected:
    Waiter &MakeWaiter()
    {
        return Node::Create("w").AddComponent<Waiter>();
    }
};

TEST_F(RoutineTest, GameTimeWaitStretchesWithTheTimeScale)
{
    engine::Time::SetTimeScale(0.5f);
    Waiter &w = MakeWaiter();
    const double start = engine::Time::RealTime();
    w.StartRoutine(w.WaitGame(1.0));
    // At half speed 1.9 real seconds are 0.95 game seconds, short of the 1.0 asked for; the next
    // 0.2 brings it to 1.05.
    Advance(1.9);
    EXPECT_LT(w.resumedAtReal, 0.0);
    Advance(0.2);
    EXPECT_NEAR(w.resumedAtReal - start, 2.0, 1.0 / 60.0 + 1e-9);
}

TEST_F(RoutineTest, RealTimeWaitIgnoresTheTimeScale)
{
    engine::Time::SetTimeScale(0.25f);
    Waiter &w = MakeWaiter();
    const double start = engine::Time::RealTime();
    w.StartRoutine(w.WaitReal(1.0));
    // Just 0.275 game seconds pass here, so a wait on game time would still be pending.
    Advance(1.1);
    EXPECT_NEAR(w.resumedAtReal - start, 1.0, 1.0 / 60.0 + 1e-9);
}

TEST_F(RoutineTest, RunsToTheFirstWaitAtOnceThenOncePerFrame)
{
    Waiter &w = MakeWaiter();
    w.StartRoutine(w.CountFrames());
    EXPECT_EQ(w.steps, 1);
    Step(3);
    EXPECT_EQ(w.steps, 4);
}

TEST_F(RoutineTest, StopsWithDeactivationAndDestruction)
{
    Waiter &w = MakeWaiter();
    w.StartRoutine(w.CountFrames());
    Step(2);
    w.GetNode().SetActive(false);
    Step(2);
    EXPECT_EQ(w.steps, 3);
    w.GetNode().SetActive(true);
    Step(2);
    EXPECT_EQ(w.steps, 3); // deactivation ended it for good
    // A fresh start works once the node is active again, and its id is 2, not the ended routine's
    // number.
    EXPECT_EQ(w.StartRoutine(w.CountFrames()), 1u + 1u);
    engine::Destroy(w.GetNode());
    Step(3); // the routine dies with its node, without touching the freed component
}

TEST_F(RoutineTest, StartOnInactiveNodeIsRefused)
{
    Waiter &w = MakeWaiter();
    w.GetNode().SetActive(false);
    // Zero is the refusal; the body does not run even to its first wait, so steps stays 0.
    EXPECT_EQ(w.StartRoutine(w.CountFrames()), 0u);
    EXPECT_EQ(w.steps, 0);
}

TEST_F(RoutineTest, ARoutineMayStopItself)
{
    Waiter &w = MakeWaiter();
    w.StartRoutine(w.StopsItself());
    Step(3);
    EXPECT_EQ(w.steps, 2);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndDropped)
{
    std::vector<std::string> errors;
    const auto id = engine::Log::Subscribe(
        [&](engine::LogLevel level, const std::string &line)
        {
            if (level == engine::LogLevel::Error)
            {
                errors.push_back(line);
            }
        });
    Waiter &w = MakeWaiter();
    w.StartRoutine(w.Throws());
    w.StartRoutine(w.CountFrames());
    Step(3);
    // The handler holds a reference to the local list, so it is removed before the list goes out
    // of scope.
    engine::Log::Unsubscribe(id);
    EXPECT_EQ(errors, std::vector<std::string>{"routine failed: boom"});
    EXPECT_EQ(w.steps, 4); // the other routine goes on
}

class Caller : public engine::Component
{
  public:
    std::vector<std::string> calls;

  protected:
    void Awake() override
    {
        ExposeOperation("AddLevel", [this] { calls.push_back("AddLevel"); });
    }
};

TEST_F(RoutineTest, DelayedCallsByNameRunOnGameTimeAndCancelByName)
{
    Caller &c = Node::Create("c").AddComponent<Caller>();
    c.Invoke("AddLevel", 1.0f);
    c.Invoke("Other", 0.5f, [&] { c.calls.push_back("Other"); });
    EXPECT_TRUE(c.IsInvoking("AddLevel"));
    Advance(0.6);
    EXPECT_EQ(c.calls, std::vector<std::string>{"Other"});
    c.CancelInvoke("AddLevel");
    EXPECT_FALSE(c.IsInvoking("AddLevel"));
    Advance(2.0);
    EXPECT_EQ(c.calls, std::vector<std::string>{"Other"});
}

TEST_F(RoutineTest, DelayedCallsRunInDueOrderAndDieWithTheirComponent)
{
    Caller &c = Node::Create("c").AddComponent<Caller>();
    c.Invoke("late", 0.3f, [&] { c.calls.push_back("late"); });
    // Queued second but due first, so the expected order comes from the due time and not from the
    // order of the Invoke calls.
    c.Invoke("early", 0.1f, [&] { c.calls.push_back("early"); });
    int repeats = 0;
    c.InvokeRepeating("tick", 0.0f, 0.25f, [&] { ++repeats; });
    Advance(0.9);
    EXPECT_EQ(c.calls, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(repeats, 4); // at 0, 0.25, 0.5, 0.75
    int afterDeath = 0;
    // Still pending when the node is destroyed, so its counter must stay 0 through the following
    // second.
    c.Invoke("never", 0.1f, [&] { ++afterDeath; });
    engine::Destroy(c.GetNode());
    Advance(1.0);
    EXPECT_EQ(afterDeath, 0);
}

} // namespace
