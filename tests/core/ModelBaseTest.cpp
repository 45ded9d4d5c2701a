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
    const auto id = model.SubscribeValueUpdate(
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
                    model.UnsubscribeValueUpdate(
                        model.SubscribeValueUpdate([](ModelBase &, const ValueUpdateEventArgs &) {}));
                }
            });
    }
    for (auto &thread : threads)
    {
        thread.join();
    }
    model.DispatchValueUpdateEvent("k", 2);
    model.DispatchValueUpdateEvent(ValueUpdateEventArgs("j", 3));
    model.UnsubscribeValueUpdate(id);
    EXPECT_FALSE(model.HasValueUpdateSubscribers());
    model.DispatchValueUpdateEvent("k", 4);
    EXPECT_EQ(seen, (std::vector<std::string>{"k=2", "j=3"}));
}

TEST(ModelBaseTest, AHandlerMayUnsubscribeItselfWhileTheEventIsRaised)
{
    ModelBase model;
    int calls = 0;
    ModelBase::SubscriptionId self = 0;
    self = model.SubscribeValueUpdate(
        [&](ModelBase &m, const ValueUpdateEventArgs &)
        {
            ++calls;
            m.UnsubscribeValueUpdate(self);
        });
    int others = 0;
    model.SubscribeValueUpdate([&](ModelBase &, const ValueUpdateEventArgs &) { ++others; });
    model.DispatchValueUpdateEvent("a", 1);
    model.DispatchValueUpdateEvent("b", 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(others, 2);
}

} // namespace
