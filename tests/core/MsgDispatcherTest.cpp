/*
 * Covers the message dispatcher, which maps a message name to the callbacks registered for it and
 * calls them, the newest first. Tests register receivers, send by name, and compare both the order
 * of calls and the logged text. The handler table is reached through static functions, so
 * registrations are shared state and not tied to a local object. The main rules are that a
 * repeated registration is refused, that dead receivers drop out, and that a handler may cancel
 * during a send.
 */
#include "core/MsgDispatcher.h"

#include "support/EngineTest.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using engine::LogLevel;

namespace
{

// Writes its name and the first parameter into a shared list, so one list shows who was called, in
// which order and with what.
struct Receiver : IMsgReceiver
{
    std::string name;
    // Not owned: the list must outlive the receiver.
    std::vector<std::string> *order = nullptr;
    explicit Receiver(std::string n, std::vector<std::string> *o) : name(std::move(n)), order(o)
    {
    }
    void OnMsg(const VoidDelegate::ParamList &params)
    {
        // The first parameter must be present and hold an int; at and any_cast throw otherwise.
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
    // Same receiver, name and method as the first call, so it is logged and refused, and "a" is
    // heard once below.
    MsgDispatcher::RegisterLogicMsg(&a, "score", {&a, &Receiver::OnMsg});
    EXPECT_EQ(log.Count("消息系统 【注册】：score 已经注册！"), 1u);

    MsgDispatcher::SendLogicMsg(nullptr, "score", {5});
    EXPECT_EQ(order, (std::vector<std::string>{"b:5", "a:5"}));
    // One send, yet two lines: the count follows the two receivers.
    EXPECT_EQ(log.Count("消息系统 【发送】：score 开始发送！"), 2u);
}

TEST_F(MsgDispatcherTest, LogsBadNamesAndMissingRegistrations)
{
    testing_support::LogCapture log;
    std::vector<std::string> order;
    Receiver a("a", &order);
    // Each of these six calls leaves one Info line, in the order of the calls, so the list below
    // is matched by position.
    MsgDispatcher::SendLogicMsg(nullptr, "nobody", {});
    MsgDispatcher::SendLogicMsg(nullptr, "", {});
    MsgDispatcher::RegisterLogicMsg(&a, "", {&a, &Receiver::OnMsg});
    MsgDispatcher::RegisterLogicMsg(&a, "x", VoidDelegate::WithParams());
    MsgDispatcher::CancelLogicMsg(&a, "nobody");
    MsgDispatcher::CancelLogicMsg(&a, "");
    EXPECT_EQ(log.Texts(LogLevel::Info),
              (std::vector<std::string>{
                  "消息系统 【发送】：nobody 此消息没有注册！", "消息系统 【发送】： is Null or Empty",
                  "消息系统 【注册】： is Null or Empty", "消息系统 【注册】：x callback is Null",
                  "消息系统 【注销】：nobody 此消息没有注册！", "消息系统 【注销】： is Null or Empty"}));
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
    // The name still has b registered, so this is the "not found" text and not the one for an
    // unregistered message.
    EXPECT_EQ(log.Count("消息系统 【注销】：此消息没有找到 ==m"), 1u);

    MsgDispatcher::RegisterLogicMsg(&a, "m", {&a, &Receiver::OnMsg});
    // With true as the last argument the whole message is cancelled: b is named, but a loses its
    // registration too, and the send of 2 reaches nobody.
    MsgDispatcher::CancelLogicMsg(&b, "m", true);
    MsgDispatcher::SendLogicMsg(nullptr, "m", {2});
    EXPECT_EQ(order, std::vector<std::string>{"b:1"});

    {
        // Ends its life at the closing brace without a cancel, so the later send finds a dead
        // receiver.
        Receiver gone("gone", &order);
        MsgDispatcher::RegisterLogicMsg(&gone, "n", {&gone, &Receiver::OnMsg});
    }
    MsgDispatcher::SendLogicMsg(nullptr, "n", {3});
    EXPECT_EQ(order, std::vector<std::string>{"b:1"});
    // The name stays in the table with an empty list; the send removed the entry, not the key.
    EXPECT_TRUE(MsgDispatcher::mMsgHandlerDict().at("n").empty());
}

TEST_F(MsgDispatcherTest, KeyedAndPlainFunctionCallbacksAreRefusedTwiceButOtherLambdasAreNot)
{
    // Static because a member function of a local struct cannot use the automatic variables around
    // it.
    static int plainCalls = 0;
    // The variable outlives the test, so a repeated run in the same process has to start from zero
    // again.
    plainCalls = 0;
    struct Plain
    {
        static void On(const VoidDelegate::ParamList &)
        {
            ++plainCalls;
        }
    };
    std::vector<std::string> order;
    Receiver a("a", &order);
    int keyed = 0;
    int loose = 0;
    testing_support::LogCapture log;
    for (int i = 0; i < 2; ++i)
    {
        // The second pass is refused for the keyed lambda and for the plain function, which can be
        // recognised. A lambda wrapped by From has nothing to be compared by, so both copies are
        // kept.
        MsgDispatcher::RegisterLogicMsg(&a, "m", VoidDelegate::WithParams::Keyed("a.count", [&](auto &) { ++keyed; }));
        MsgDispatcher::RegisterLogicMsg(&a, "m", &Plain::On);
        MsgDispatcher::RegisterLogicMsg(&a, "m", VoidDelegate::WithParams::From([&](auto &) { ++loose; }));
    }
    EXPECT_EQ(log.Count("消息系统 【注册】：m 已经注册！"), 2u);
    // The same callback for another receiver is a registration of its own.
    Receiver b("b", &order);
    MsgDispatcher::RegisterLogicMsg(&b, "m", &Plain::On);

    MsgDispatcher::SendLogicMsg(nullptr, "m");
    EXPECT_EQ(keyed, 1);
    // One call on behalf of a and one on behalf of b.
    EXPECT_EQ(plainCalls, 2);
    EXPECT_EQ(loose, 2);
}

TEST_F(MsgDispatcherTest, AHandlerMayCancelDuringASend)
{
    std::vector<std::string> order;
    Receiver a("a", &order);
    Receiver b("b", &order);
    Receiver c("c", &order);
    MsgDispatcher::RegisterLogicMsg(&a, "m", {&a, &Receiver::OnMsg});
    MsgDispatcher::RegisterLogicMsg(&b, "m",
                                    VoidDelegate::WithParams::From(
                                        [&](const VoidDelegate::ParamList &)
                                        {
                                            order.push_back("b cancels itself");
                                            MsgDispatcher::CancelLogicMsg(&b, "m");
                                        }));
    MsgDispatcher::RegisterLogicMsg(&c, "m",
                                    VoidDelegate::WithParams::From(
                                        [&](const VoidDelegate::ParamList &)
                                        {
                                            order.push_back("c cancels all");
                                            MsgDispatcher::CancelLogicMsg(&c, "m", true);
                                        }));
    // The last registered, c, runs first and cancels all, so neither b nor a is called although
    // the send had already begun.
    MsgDispatcher::SendLogicMsg(nullptr, "m", {1});
    EXPECT_EQ(order, std::vector<std::string>{"c cancels all"});

    MsgDispatcher::RegisterLogicMsg(&a, "n", {&a, &Receiver::OnMsg});
    MsgDispatcher::RegisterLogicMsg(&b, "n",
                                    VoidDelegate::WithParams::From(
                                        [&](const VoidDelegate::ParamList &)
                                        {
                                            order.push_back("b cancels itself");
                                            MsgDispatcher::CancelLogicMsg(&b, "n");
                                        }));
    // Here b runs first and removes just itself, so a still gets 2. The next send finds a alone
    // and adds "a:3".
    MsgDispatcher::SendLogicMsg(nullptr, "n", {2});
    MsgDispatcher::SendLogicMsg(nullptr, "n", {3});
    EXPECT_EQ(order, (std::vector<std::string>{"c cancels all", "b cancels itself", "a:2", "a:3"}));
}

} // namespace
