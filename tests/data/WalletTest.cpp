/*
 * Checks the wallet's cent arithmetic and how credits, debits, withdrawals and server balances
 * change the stored balance, the unconfirmed mark and the signals. The fixture counts sync
 * requests in syncs and collects announced balances in told, so a test can tell a change that has
 * to be sent from one that is just stored and shown. Both records build up from SetUp on, so a
 * test interested in one phase clears them first.
 */
#include "data/Wallet.h"

#include "engine/Preferences.h"
#include "support/StoreTest.h"

#include <gtest/gtest.h>

#include <vector>

using testing_support::StoreTest;

namespace
{

class WalletTest : public StoreTest
{
  protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_connections.push_back(Wallet::SyncWanted().Connect([this] { ++syncs; }));
        m_connections.push_back(Wallet::BalanceChanged().Connect([this](Wallet::Cents c) { told.push_back(c); }));
    }

    int syncs = 0;
    std::vector<Wallet::Cents> told;

  private:
    std::vector<engine::Connection> m_connections;
};

TEST_F(WalletTest, AmountsAreWholeCentsAsTheBalanceIsShown)
{
    struct Case
    {
        double yuan;
        Wallet::Cents cents;
    };
    // 12.3456 yuan is 1234.56 cents and rounds to 1235. Halves go away from zero: 12.5 cents gives
    // 13, and -12.5 gives -13. 1.005 gives 100 because the nearest double lies slightly below it.
    const Case cases[] = {{0.0, 0},      {0.01, 1},     {12.3456, 1235},      {0.125, 13},
                          {-0.125, -13}, {86.65, 8665}, {100000.0, 10000000}, {1.005, 100}};
    for (const Case &c : cases)
    {
        EXPECT_EQ(Wallet::ToCents(c.yuan), c.cents) << c.yuan;
    }
    EXPECT_EQ(Wallet::ToYuan(8665), 86.65f);
}

TEST_F(WalletTest, ACreditIsMarkedStoredToldAndSentADebitOnlyStoredAndTold)
{
    Wallet::SetBalanceYuan(10.0f);
    Wallet::Credit(35);
    EXPECT_EQ(Wallet::Balance(), 1035);
    EXPECT_EQ(engine::Preferences::Get().GetFloat(Wallet::KEY_MONEY), 10.35f);
    EXPECT_TRUE(Wallet::IsUnconfirmed());
    EXPECT_EQ(syncs, 1);

    Wallet::ConfirmSynced(1000); // an older balance's answer confirms nothing
    EXPECT_TRUE(Wallet::IsUnconfirmed());
    Wallet::ConfirmSynced(1035);
    EXPECT_FALSE(Wallet::IsUnconfirmed());

    // Money the server paid out: no unconfirmed mark, nothing to send.
    Wallet::Debit(1000);
    EXPECT_EQ(Wallet::Balance(), 35);
    EXPECT_FALSE(Wallet::IsUnconfirmed());
    EXPECT_EQ(syncs, 1);
    // The opening SetBalanceYuan and the two confirmations are missing from the list: just the
    // credit (1000 + 35) and the debit (1035 - 1000) announce a balance.
    EXPECT_EQ(told, (std::vector<Wallet::Cents>{1035, 35}));
}

TEST_F(WalletTest, AWithdrawalIsDebitedOnlyWhenPaidAndCreditsMadeMeanwhileSurviveItsSettling)
{
    Wallet::SetBalanceYuan(120.0f);
    Wallet::BeginWithdrawal(10000);
    ASSERT_TRUE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(Wallet::PendingWithdrawal(), 10000);
    Wallet::SettleWithdrawal(false);
    EXPECT_FALSE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(Wallet::Balance(), 12000);
    EXPECT_EQ(Wallet::CashCount(), 0);

    Wallet::BeginWithdrawal(10000);
    Wallet::SettleWithdrawal(true);
    EXPECT_EQ(Wallet::Balance(), 2000);
    EXPECT_EQ(Wallet::CashCount(), 1);
    EXPECT_FALSE(Wallet::IsUnconfirmed());

    // Outcome unknown; two credits while it is: the server's balance plus those credits, which are
    // still to be sent.
    Wallet::BeginWithdrawal(2000);
    Wallet::Credit(50);
    Wallet::Credit(25);
    EXPECT_EQ(Wallet::CreditWhilePending(), 75);
    // Reset so that the check below counts the settling alone.
    syncs = 0;
    Wallet::SettleFromServer(0);
    EXPECT_FALSE(Wallet::IsWithdrawalPending());
    EXPECT_EQ(Wallet::Balance(), 75);
    EXPECT_EQ(Wallet::CreditWhilePending(), 0);
    EXPECT_TRUE(Wallet::IsUnconfirmed());
    EXPECT_EQ(syncs, 1);
}

TEST_F(WalletTest, TheServersBalanceReplacesTheLocalOneAndClearsTheMark)
{
    Wallet::SetBalanceYuan(50.0f);
    Wallet::Credit(500);
    // Drops the 5500 announced by the credit, so the list holds just what the adoption announces.
    told.clear();
    Wallet::AdoptServerBalance(5000, "test");
    EXPECT_EQ(Wallet::Balance(), 5000);
    EXPECT_FALSE(Wallet::IsUnconfirmed());
    EXPECT_EQ(told, (std::vector<Wallet::Cents>{5000}));
    // The same balance again: nothing to tell.
    Wallet::AdoptServerBalance(5000, "test");
    EXPECT_EQ(told.size(), 1u);
}

} // namespace
