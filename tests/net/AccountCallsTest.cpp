/*
 * Checks the order in which AccountCalls runs its jobs. Each job is handed a `done` callback, and
 * the next one starts only when the running one calls it. The tests keep these callbacks and call
 * them by hand, so an answer comes at a chosen moment, even after the queue is destroyed.
 */
#include "net/AccountCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Kind = AccountCalls::Kind;

TEST(AccountCallsTest, OneCallAtATimeInOrderAndTheNewestWaitingSyncWins)
{
    AccountCalls calls;
    std::vector<std::string> sent;
    std::vector<std::function<void()>> answers;
    const auto call = [&](const std::string &name)
    {
        return [&, name](std::function<void()> done)
        {
            sent.push_back(name);
            answers.push_back(std::move(done));
        };
    };
    calls.Enqueue(Kind::SynData, call("sync 1"));
    calls.Enqueue(Kind::PutDays, call("days"));
    calls.Enqueue(Kind::SynData, call("sync 2"));
    calls.Enqueue(Kind::SynData, call("sync 3")); // replaces the waiting "sync 2"
    EXPECT_EQ(sent, (std::vector<std::string>{"sync 1"}));
    EXPECT_TRUE(calls.InFlight(Kind::SynData));
    EXPECT_TRUE(calls.Waiting(Kind::SynData));
    // The running call counts too: "sync 1" in flight, with "days" and "sync 3" waiting, makes
    // three.
    EXPECT_EQ(calls.Size(), 3u);

    answers.back()();
    EXPECT_EQ(sent, (std::vector<std::string>{"sync 1", "days"}));
    answers.back()();
    EXPECT_EQ(sent, (std::vector<std::string>{"sync 1", "days", "sync 3"}));
    EXPECT_FALSE(calls.Waiting(Kind::SynData));
    answers.back()();
    EXPECT_EQ(calls.Size(), 0u);
    EXPECT_FALSE(calls.Has(Kind::SynData));
}

TEST(AccountCallsTest, AnAnswerThatComesAfterTheQueueIsGoneDoesNothing)
{
    std::function<void()> answer;
    {
        AccountCalls calls;
        calls.Enqueue(Kind::requestCash, [&](std::function<void()> done) { answer = std::move(done); });
        calls.Enqueue(Kind::SynData, [](std::function<void()>) { FAIL() << "started after its queue died"; });
        EXPECT_TRUE(calls.Has(Kind::requestCash));
    }
    // Shows that the first job did start; calling an empty std::function would throw.
    ASSERT_TRUE(answer);
    answer();
}

} // namespace
