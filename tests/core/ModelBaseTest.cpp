/*
 * Exercises the value update event of a model: raising it without subscribers, subscribing from
 * several threads, and unsubscribing from inside a handler. Handlers get the model and the
 * arguments, and the tests record what arrives. The engine is not needed, so these are plain tests
 * without a fixture.
 */
#include "core/ModelBase.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

TEST(ModelBaseTest, RaisesOnlyWithSubscribersAndToleratesConcurrentSubscribing)
{
    ModelBase model;
    model.DispatchValueUpdateEvent("k", 1); // nobody listens: nothing happens
    std::vector<std::string> seen;
    engine::Connection subscription = model.ValueUpdateEvent.Connect(
        [&](ModelBase &from, const ValueUpdateEventArgs &args)
        {
            EXPECT_EQ(&from, &model);
            seen.push_back(args.key() + "=" + std::to_string(std::any_cast<int>(args.newValue())));
        });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 200; ++i)
                {
                    // Four threads make 200 short-lived connections each, 800 in all, on the one
                    // event while the first subscription stays in place.
                    model.ValueUpdateEvent.Connect([](ModelBase &, const ValueUpdateEventArgs &) {}).Disconnect();
                }
            });
    }
    for (auto &thread : threads)
    {
        thread.join();
    }
    model.DispatchValueUpdateEvent("k", 2);
    model.DispatchValueUpdateEvent(ValueUpdateEventArgs("j", 3));
    subscription.Disconnect();
    // Holds only if the 800 connections of the threads are gone as well as the recording one.
    EXPECT_FALSE(model.ValueUpdateEvent.HasConnections());
    model.DispatchValueUpdateEvent("k", 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"k=2", "j=3"}));
}

TEST(ModelBaseTest, AHandlerMayUnsubscribeItselfWhileTheEventIsRaised)
{
    ModelBase model;
    int calls = 0;
    engine::Connection self = model.ValueUpdateEvent.Connect(
        [&](ModelBase &, const ValueUpdateEventArgs &)
        {
            ++calls;
            // The lambda refers to a variable that is assigned after Connect returns, so the event
            // must not be raised before that.
            self.Disconnect();
        });
    int others = 0;
    engine::Connection other =
        model.ValueUpdateEvent.Connect([&](ModelBase &, const ValueUpdateEventArgs &) { ++others; });
    model.DispatchValueUpdateEvent("a", 1);
    model.DispatchValueUpdateEvent("b", 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(others, 2);
}

} // namespace
