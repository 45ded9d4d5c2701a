#pragma once

#include "engine/Signal.h"

#include <cstdint>
#include <string>

/// The one owner of the player's money on the client: the balance, the credits the server has not
/// confirmed yet, the withdrawal whose outcome is not known yet, the reward position, the active days
/// and the withdrawal record. Amounts are whole cents. The balance and its marks live in the
/// preference store under the keys below (the balance as yuan, as it always was); the withdrawal
/// record and the red-packet flag live for the run only. Main thread only.
///
/// The wallet calls nobody above it: the game server's client listens to SyncWanted and
/// ActiveDayCounted and answers with the server's word (AdoptServerBalance, SettleWithdrawal...).
class Wallet
{
  public:
    using Cents = std::int64_t;

    static constexpr const char *KEY_MONEY = "key_current_money";
    static constexpr const char *KEY_MONEY_UNCONFIRMED = "key_money_unconfirmed";
    static constexpr const char *KEY_CASH_PENDING = "key_cash_pending";
    static constexpr const char *KEY_CASH_PENDING_CREDIT = "key_cash_pending_credit";
    static constexpr const char *KEY_CASH_PENDING_AMOUNT = "key_cash_pending_amount";
    static constexpr const char *KEY_RED_INT = "key_red_int";
    static constexpr const char *KEY_DAYS = "key_days";

    /// `yuan` in cents, rounded to the nearest cent.
    static Cents ToCents(double yuan);
    static float ToYuan(Cents cents);
    /// A balance the game accepts from the server: finite, 0 to 100,000 yuan.
    static bool IsBalance(double yuan);

    // The balance.
    static Cents Balance();
    /// A reward: marked unconfirmed (and, while a withdrawal is pending, noted apart) before it is
    /// stored, stored and flushed before anyone hears of it; then the money listeners, BalanceChanged
    /// and SyncWanted.
    static void Credit(Cents amount);
    /// Money that left the account: the balance goes down by `amount` (never below 0), is stored and
    /// told. No unconfirmed mark and no sync: the server took it first.
    static void Debit(Cents amount);
    /// Stores `yuan` as it is, unrounded; no mark changes and nobody is told.
    static void SetBalanceYuan(float yuan);
    /// The server's word: its balance is stored and shown, the unconfirmed mark goes. `why` names the
    /// call in the one log line written when the balance changes.
    static void AdoptServerBalance(Cents balance, const std::string &why);

    /// The local balance holds a credit that the server has not confirmed yet.
    static bool IsUnconfirmed();
    static void SetUnconfirmed(bool unconfirmed);
    /// A sync of `sent` was answered and no newer one waits: confirmed when it is still the balance.
    static void ConfirmSynced(Cents sent);

    // The withdrawal.
    /// Marks `amount` as on its way: from now until its outcome is known it is pending.
    static void BeginWithdrawal(Cents amount);
    static bool IsWithdrawalPending();
    /// The amount of the pending withdrawal (0 when none, or one marked before amounts were kept).
    static Cents PendingWithdrawal();
    /// Credits made while a withdrawal was pending, which the settling balance does not hold.
    static Cents CreditWhilePending();
    /// A known outcome: paid, the amount is debited and the record says a withdrawal was made.
    static void SettleWithdrawal(bool paid);
    /// An unknown outcome settled by the server's balance: that balance plus the credits made since.
    /// SyncWanted is raised when those credits are still to be told.
    static void SettleFromServer(Cents serverBalance);

    // The withdrawal record, the reward position and the active days.
    /// 1 once the player has a withdrawal on record (the server's record, or one paid in this run).
    static std::int32_t CashCount();
    static void SetCashCount(std::int32_t count);
    /// A red packet was opened and the row paying it has not been picked yet.
    static bool RedOpen();
    static void SetRedOpen(bool open);
    /// The server has answered with the reward position.
    static bool PositionKnown();
    static void SetPositionKnown(bool known);
    static int RewardPosition();
    /// Stores the server's reward position.
    static void SetRewardPosition(int position);
    /// A red packet paid by row `position` after the first withdrawal: stored, then SyncWanted.
    static void MoveRewardPosition(int position);
    /// Consecutive active days, as last known.
    static int ActiveDays();
    static void SetActiveDays(int days);
    /// Counts today as an active day locally and raises ActiveDayCounted with the new count.
    static void CountActiveDay();

    // What the wallet tells the game.
    /// The stored balance changed; the new balance.
    static engine::Signal<void(Cents), Wallet> &BalanceChanged();
    /// The local account changed in a way the server must hear (a credit, a moved reward position).
    static engine::Signal<void(), Wallet> &SyncWanted();
    /// Today became an active day locally; the new count.
    static engine::Signal<void(int), Wallet> &ActiveDayCounted();

    /// Forgets the run's part (withdrawal record, red-packet flag, position known): part of the game's
    /// teardown (Game).
    static void ResetRunState();

  private:
    static void Store(Cents balance);
    /// The run's part of the state: what a fresh game starts from.
    struct RunState;
    static RunState &Run();
};
