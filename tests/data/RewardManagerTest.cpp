#include "data/RewardManager.h"

#include "board/Config.h"
#include "data/DataManager.h"
#include "data/Wallet.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

/// A reward manager over a small table of our own in a temporary asset root.
class RewardManagerTest : public testing_support::EngineTest
{
  protected:
    void SetUp() override
    {
        assets = testing_support::MakeTempDir("morvessa-reward-");
        std::filesystem::create_directories(assets / "File");
        std::ofstream(assets / "File" / "number.json") << R"([
          {"id": 1, "index": 0, "reward": 0.5, "money": 10, "time": 0, "withdraw": 0.3},
          {"id": 2, "index": 1, "reward": 0.2, "money": 30, "time": 0, "withdraw": 0.2},
          {"id": 3, "index": 2, "reward": 0.1, "money": 60, "time": 0, "withdraw": 0.1}])";
        m_options.assetRoot = assets;
        testing_support::EngineTest::SetUp();
    }
    void TearDown() override
    {
        testing_support::EngineTest::TearDown();
        std::filesystem::remove_all(assets);
    }
    RewardInfo Next(float money)
    {
        return RewardManager::Instance().getNextReward(money);
    }
    std::filesystem::path assets;
};

TEST_F(RewardManagerTest, BeforeTheFirstWithdrawalTheBalancePicksTheRow)
{
    EXPECT_EQ(Next(0.0f).id, 1);
    EXPECT_EQ(Next(9.99f).id, 1);
    EXPECT_EQ(Next(10.0f).id, 2); // the threshold is strict
    EXPECT_EQ(Next(59.99f).reward, 0.1);
    const RewardInfo fallback = Next(60.0f);
    EXPECT_EQ(fallback.reward, 0.01);
    EXPECT_EQ(fallback.id, 0);
    EXPECT_EQ(Next(500.0f).reward, 0.01);
}

TEST_F(RewardManagerTest, AfterTheFirstWithdrawalRowsPayInSequenceWhenOpened)
{
    Wallet::SetCashCount(1);
    // Without an opened red packet the same row comes back and the position stays.
    EXPECT_EQ(Next(100.0f).id, 1);
    EXPECT_EQ(Next(100.0f).reward, 0.3);
    EXPECT_EQ(DataManager::getRedint(), 0);

    const double expected[] = {0.3, 0.2, 0.1, 0.01, 0.01};
    for (double reward : expected)
    {
        Wallet::SetRedOpen(true);
        EXPECT_EQ(Next(100.0f).reward, reward);
    }
    EXPECT_EQ(DataManager::getRedint(), 3);
    EXPECT_TRUE(Wallet::RedOpen()); // only a row that is paid clears it, the fallback does not
    Wallet::SetRedOpen(false);
    // The paid rows keep their withdraw amount as reward for the rest of the run.
    Wallet::SetCashCount(0);
    EXPECT_EQ(Next(0.0f).reward, 0.3);
}

TEST_F(RewardManagerTest, AnOpenedRedPacketBeforeTheFirstWithdrawalLeavesNoFlagBehind)
{
    Wallet::SetRedOpen(true);
    EXPECT_EQ(Next(5.0f).id, 1);
    EXPECT_FALSE(Wallet::RedOpen());
    // After the first withdrawal, a look at the next row does not move the position.
    Wallet::SetCashCount(1);
    EXPECT_EQ(Next(100.0f).id, 1);
    EXPECT_EQ(DataManager::getRedint(), 0);
}

TEST_F(RewardManagerTest, PeekingMovesNothing)
{
    Wallet::SetCashCount(1);
    Wallet::SetRedOpen(true);
    for (int i = 0; i < 3; ++i)
    {
        const RewardInfo row = RewardManager::Instance().peekNextReward(100.0f);
        EXPECT_EQ(row.id, 1);
        EXPECT_EQ(row.reward, 0.3);
    }
    EXPECT_EQ(DataManager::getRedint(), 0);
    EXPECT_TRUE(Wallet::RedOpen());
    EXPECT_EQ(Next(100.0f).id, 1); // the red packet that is paid still gets the first row
    EXPECT_EQ(DataManager::getRedint(), 1);
    Wallet::SetCashCount(0);
    EXPECT_EQ(RewardManager::Instance().peekNextReward(10.0f).id, 2);
    EXPECT_EQ(RewardManager::Instance().peekNextReward(70.0f).reward, 0.01);
}

TEST_F(RewardManagerTest, MissingTableGivesTheFallbackOnly)
{
    std::filesystem::remove(assets / "File" / "number.json");
    EXPECT_EQ(Next(0.0f).reward, 0.01);
    Wallet::SetCashCount(1);
    Wallet::SetRedOpen(true);
    EXPECT_EQ(Next(0.0f).reward, 0.01);
    EXPECT_EQ(DataManager::getRedint(), 0);
}

class PackagedRewardTableTest : public testing_support::EngineTest
{
};

TEST_F(PackagedRewardTableTest, ReachesTheFirstWithdrawalSlowlyWithShrinkingAmounts)
{
    const auto rows = RewardManager::Instance().getAllReward();
    ASSERT_GT(rows.size(), 10u);
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        EXPECT_GT(rows[i].id, rows[i - 1].id);
        EXPECT_GT(rows[i].money, rows[i - 1].money);
        EXPECT_GT(rows[i].withdraw, 0.0);
    }
    // Pay red packets from an empty balance until the first withdrawal of 100 is possible.
    float balance = 0.0f;
    double last = 1e9;
    int packets = 0;
    while (balance < 100.0f && packets < 100000)
    {
        const RewardInfo row = RewardManager::Instance().getNextReward(balance);
        EXPECT_LE(row.reward, last);
        last = row.reward;
        balance = std::round((balance + static_cast<float>(row.reward)) * 100.0f) / 100.0f;
        ++packets;
    }
    EXPECT_GE(balance, 100.0f);
    EXPECT_GT(packets, 500);
    EXPECT_LT(packets, 3000);
}

} // namespace
