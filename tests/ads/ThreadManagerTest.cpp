/*
 * Checks how work from other threads reaches the main thread through a ThreadManager, which the
 * fixture puts on a node before each test. Actions posted by worker threads wait in a queue that
 * Pending counts, and Step runs the frames that take them out one at a time. An action handed over
 * on the main thread itself skips the queue and runs at once. The tests join their producers
 * before the final counts, so that nothing is still being posted.
 */
#include "ads/ThreadManager.h"

#include "engine/Node.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

class ThreadManagerTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::Node::Create("ThreadManager").AddComponent<ThreadManager>();
        Step(1);
        // A fatal failure in SetUp keeps the test body from running, so Tm can dereference the
        // instance unchecked.
        ASSERT_NE(ThreadManager::Instance(), nullptr);
    }
    ThreadManager &Tm()
    {
        return *ThreadManager::Instance();
    }
};

TEST_F(ThreadManagerTest, OnTheMainThreadTheActionRunsAtOnce)
{
    int runs = 0;
    Tm().runOnMainThread([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ThreadManager::Pending(), 0u);
}

TEST_F(ThreadManagerTest, WorkFromSeveralThreadsRunsOnTheMainThreadOnePerFrameInQueueOrder)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::string> ran; // touched only by the actions, which must run on the main thread
    std::atomic<int> offMain{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        producers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kEach; ++i)
                {
                    // The action runs long after this loop has ended, so it takes copies of t and
                    // i; the references point to locals of the test that outlive it.
                    ThreadManager::Post(
                        [&, t, i]
                        {
                            if (std::this_thread::get_id() != main)
                            {
                                ++offMain;
                            }
                            ran.push_back(std::to_string(t) + ":" + std::to_string(i));
                        });
                }
            });
    }
    for (std::thread &p : producers)
    {
        p.join();
    }
    EXPECT_TRUE(ran.empty()) << "queued work must wait for a frame";
    ASSERT_EQ(ThreadManager::Pending(), static_cast<std::size_t>(kThreads * kEach));

    for (int frame = 1; frame <= kThreads * kEach; ++frame)
    {
        Step(1);
        ASSERT_EQ(ran.size(), static_cast<std::size_t>(frame)) << "one action per frame";
    }
    // Extra frames after the 200th would show an action that ran twice.
    Step(3);
    EXPECT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(offMain.load(), 0);
    // Each producer's actions keep the order it posted them in.
    std::vector<int> next(kThreads, 0);
    // next[t] is the number due from producer t: 0:0, 1:0, 0:1 passes, 0:1 before 0:0 fails. How
    // the producers interleave is left open.
    for (const std::string &entry : ran)
    {
        const int t = std::stoi(entry.substr(0, entry.find(':')));
        const int i = std::stoi(entry.substr(entry.find(':') + 1));
        EXPECT_EQ(i, next[t]++) << entry;
    }
}

TEST_F(ThreadManagerTest, PostingWhileTheMainThreadRunsQueuedWorkIsSafe)
{
    // Producers keep posting while the frames drain the queue; nothing is lost or run twice.
    std::atomic<bool> go{true};
    std::atomic<int> posted{0};
    int ran = 0;
    std::thread producer(
        [&]
        {
            while (go.load())
            {
                ThreadManager::Post([&] { ++ran; });
                // Counted after Post returns, so a count of 300 means that all 300 actions were
                // handed over.
                ++posted;
                std::this_thread::yield();
                if (posted.load() >= 300)
                {
                    break;
                }
            }
        });
    while (posted.load() < 300)
    {
        Step(1);
    }
    producer.join();
    go = false;
    // With the producer joined, each action has either run or still waits, and one frame for each
    // waiting action empties the queue.
    const int queued = static_cast<int>(ThreadManager::Pending());
    EXPECT_EQ(ran + queued, 300);
    Step(queued);
    EXPECT_EQ(ran, 300);
    EXPECT_EQ(ThreadManager::Pending(), 0u);
}

TEST_F(ThreadManagerTest, AnActionMayPostMoreWorkFromItsOwnRun)
{
    std::vector<int> order;
    std::thread(
        [&]
        {
            ThreadManager::Post(
                [&]
                {
                    order.push_back(1);
                    ThreadManager::Post([&] { order.push_back(2); });
                });
        })
        .join();
    Step(1);
    // Posted from the main thread inside the action: runs at once, in the same frame.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
