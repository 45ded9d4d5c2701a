/*
 * Checks a signal whose handlers live as long as the connections returned for them. Owner holds
 * the signal and is the class allowed to raise it or disconnect everyone, so the tests go through
 * Change and Forget. They cover the hard moments: handlers that disconnect themselves or others,
 * connect new ones or destroy the signal during a raise, and threads that connect while another
 * raises.
 */
#include "engine/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

/// Stands for a class that owns a signal: it alone raises it.
class Owner
{
  public:
    engine::Signal<void(int), Owner> changed;

    void Change(int value) const
    {
        changed.Raise(value);
    }
    void Forget()
    {
        changed.DisconnectAll();
    }
};

// Evaluated outside Owner, where a member that is not accessible makes the requirement false
// rather than a compile error, so the asserts below can test for it.
template <class S>
concept Raisable = requires(S &s)
{
    s.Raise(1);
};
template <class S>
concept Clearable = requires(S &s)
{
    s.DisconnectAll();
};
static_assert(!Raisable<engine::Signal<void(int), Owner>>, "only the owner raises");
static_assert(!Clearable<engine::Signal<void(int), Owner>>, "only the owner disconnects everyone");

TEST(SignalTest, HandlersRunInOrderWhileTheirConnectionsLive)
{
    Owner owner;
    std::vector<std::string> calls;
    engine::Connection a = owner.changed.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
    std::optional<engine::Connection> b =
        owner.changed.Connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
    engine::Connection c = owner.changed.Connect([&](int v) { calls.push_back("c" + std::to_string(v)); });
    owner.Change(1);

    b.reset(); // a dying connection disconnects
    engine::Connection moved = std::move(c);
    EXPECT_FALSE(c.Connected()); // NOLINT(bugprone-use-after-move): a moved-from connection holds nothing
    owner.Change(2);

    {
        engine::Connection dropped = owner.changed.Connect([&](int) { calls.push_back("dropped"); });
    }
    // Release gives up the connection without disconnecting, so this handler stays although
    // nothing holds on to it.
    owner.changed.Connect([&](int v) { calls.push_back("kept" + std::to_string(v)); }).Release();
    owner.Change(3);

    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2", "a3", "c3", "kept3"}));
    EXPECT_EQ(owner.changed.ConnectionCount(), 3u);
    owner.Forget();
    EXPECT_FALSE(owner.changed.HasConnections());
    EXPECT_FALSE(a.Connected());
}

TEST(SignalTest, AHandlerRemovedDuringARaiseDoesNotRunAndOneConnectedRunsFromTheNextRaise)
{
    Owner owner;
    std::vector<std::string> calls;
    // Declared before the handlers, which capture them by reference and use them during a raise.
    engine::Connection self, victim, late;
    self = owner.changed.Connect(
        [&](int)
        {
            calls.push_back("self");
            self.Disconnect(); // its own function stays alive until it returns
        });
    owner.changed
        .Connect(
            [&](int v)
            {
                calls.push_back("remover");
                victim.Disconnect();
                if (v == 1)
                {
                    late = owner.changed.Connect([&](int) { calls.push_back("late"); });
                }
            })
        .Release();
    victim = owner.changed.Connect([&](int) { calls.push_back("victim"); });
    // First raise: self, then remover, which cuts victim before its turn and connects late, which
    // has to wait. Second raise: remover and late, as self is gone.
    owner.Change(1);
    owner.Change(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "remover", "remover", "late"}));
}

TEST(SignalTest, ARaiseStopsWhenAHandlerDestroysTheSignalAndConnectionsOutliveIt)
{
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // Destroys the signal from inside its own raise, so the raise must not touch it, or call the
    // next handler, after this returns.
    owner->changed.Connect([&](int) { owner.reset(); }).Release();
    engine::Connection next = owner->changed.Connect([&](int) { ++after; });
    owner->Change(1);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(next.Connected());
    next.Disconnect(); // the signal is gone: nothing to do
}

TEST(SignalTest, ConnectingAndDisconnectingFromOtherThreadsWhileRaising)
{
    Owner owner;
    int heard = 0;
    // A plain int is enough: this thread alone raises, and the other threads' handlers do nothing.
    engine::Connection main = owner.changed.Connect([&](int v) { heard += v; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 200; ++i)
                {
                    engine::Connection c = owner.changed.Connect([](int) {});
                }
            });
    }
    for (int i = 0; i < 100; ++i)
    {
        owner.Change(1);
    }
    for (auto &thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(heard, 100);
    EXPECT_EQ(owner.changed.ConnectionCount(), 1u);
}

} // namespace
