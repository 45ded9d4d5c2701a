#include "core/MsgDispatcher.h"

#include "core/LogUtil.h"
#include "core/ModelBase.h"
#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

using engine::LogLevel;

namespace
{

struct Receiver : IMsgReceiver
{
    std::string name;
    std::vector<std::string> *order = nullptr;
    explicit Receiver(std::string n, std::vector<std::string> *o) : name(std::move(n)), order(o)
    {
    }
    void OnMsg(const VoidDelegate::ParamList &params)
    {
        order->push_back(name + ":" + std::to_string(std::any_cast<int>(params.at(0))));
    }
};

using MsgDispatcherTest = testing_support::EngineTest;

TEST_F(MsgDispatcherTest, DeliversInReverseOrderAndRefusesDuplicates)
{
    std::vector<std::string> order;
    Receiver a("a", &order);
    Receiver b("b", &order);
    testing_support::LogCapture log;
    MsgDispatcher::RegisterLogicMsg(&a, "score", {&a, &Receiver::OnMsg});
    MsgDispatcher::RegisterLogicMsg(&b, "score", {&b, &Receiver::OnMsg});
    MsgDispatcher::RegisterLogicMsg(&a, "score", {&a, &Receiver::OnMsg});
    EXPECT_EQ(log.Count("消息系统 【注册】：score 已经注册！"), 1u);

    MsgDispatcher::SendLogicMsg(nullptr, "score", {5});
    EXPECT_EQ(order, (std::vector<std::string>{"b:5", "a:5"}));
    EXPECT_EQ(log.Count("消息系统 【发送】：score 开始发送！"), 2u);
}

TEST_F(MsgDispatcherTest, LogsBadNamesAndMissingRegistrations)
{
    testing_support::LogCapture log;
    std::vector<std::string> order;
    Receiver a("a", &order);
    MsgDispatcher::SendLogicMsg(nullptr, "nobody", {});
    MsgDispatcher::SendLogicMsg(nullptr, "", {});
    MsgDispatcher::RegisterLogicMsg(&a, "", {&a, &Receiver::OnMsg});
    MsgDispatcher::RegisterLogicMsg(&a, "x", VoidDelegate::WithParams());
    MsgDispatcher::CancelLogicMsg(&a, "nobody");
    EXPECT_EQ(
        log.Texts(LogLevel::Info),
        (std::vector<std::string>{"消息系统 【发送】：nobody 此消息没有注册！", "消息系统 【发送】： is Null or Empty",
                                  "消息系统 【注册】： is Null or Empty", "消息系统 【注册】：x callback is Null",
                                  "消息系统 【注销】：nobody 此消息没有注册！"}));
}

TEST_F(MsgDispatcherTest, CancelOneReceiverOrAllAndDropDeadReceivers)
{
    std::vector<std::string> order;
    Receiver a("a", &order);
    Receiver b("b", &order);
    MsgDispatcher::RegisterLogicMsg(&a, "m", {&a, &Receiver::OnMsg});
    MsgDispatcher::RegisterLogicMsg(&b, "m", {&b, &Receiver::OnMsg});
    MsgDispatcher::CancelLogicMsg(&a, "m");
    MsgDispatcher::SendLogicMsg(nullptr, "m", {1});
    EXPECT_EQ(order, std::vector<std::string>{"b:1"});
    testing_support::LogCapture log;
    MsgDispatcher::CancelLogicMsg(&a, "m");
    EXPECT_EQ(log.Count("消息系统 【注销】：此消息没有找到 ==m"), 1u);

    MsgDispatcher::RegisterLogicMsg(&a, "m", {&a, &Receiver::OnMsg});
    MsgDispatcher::CancelLogicMsg(&b, "m", true);
    MsgDispatcher::SendLogicMsg(nullptr, "m", {2});
    EXPECT_EQ(order, std::vector<std::string>{"b:1"});

    {
        Receiver gone("gone", &order);
        MsgDispatcher::RegisterLogicMsg(&gone, "n", {&gone, &Receiver::OnMsg});
    }
    MsgDispatcher::SendLogicMsg(nullptr, "n", {3});
    EXPECT_EQ(order, std::vector<std::string>{"b:1"});
    EXPECT_TRUE(MsgDispatcher::mMsgHandlerDict().at("n").empty());
}

TEST_F(MsgDispatcherTest, LogUtilWritesTagArrowsAndMessageBehindItsSwitch)
{
    testing_support::LogCapture log;
    LogUtil::D("Tag", 5);
    LogUtil::Error("Tag", "bad");
    LogUtil::D("Tag", static_cast<const char *>(nullptr));
    LogUtil::setLogDebug(false);
    LogUtil::D("Tag", 6);
    LogUtil::Error("Tag", 7);
    EXPECT_EQ(log.Texts(LogLevel::Info), (std::vector<std::string>{"Tag>>>>5", "Tag>>>>"}));
    EXPECT_EQ(log.Texts(LogLevel::Error), std::vector<std::string>{"Tag>>>>bad"});
}

TEST_F(MsgDispatcherTest, ModelBaseRaisesOnlyWithSubscribersAndToleratesConcurrentSubscribing)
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

} // namespace
