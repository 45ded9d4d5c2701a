/*
 * Keeps the player's money in the preference store as yuan and computes with it in whole cents.
 * Changes that listeners must hear go through Store, which writes and flushes before it raises
 * anything. Credits also mark the balance unconfirmed and ask for a sync. A withdrawal runs from
 * BeginWithdrawal to one of the two Settle methods, with credits made in between counted apart.
 * The withdrawal record and two flags live in memory only.
 */
#include "data/Wallet.h"

#include "data/MoneyManager.h"
#include "data/MoneyText.h"
#include "engine/Log.h"
#include "engine/Preferences.h"

#include <cmath>

namespace
{

engine::Preferences &Prefs()
{
    return engine::Preferences::Get();
}

// Off is stored as a missing key, which Flag reads as 0.
void SetFlag(const char *key, bool on)
{
    if (on)
    {
        Prefs().SetInt(key, 1);
    }
    else
    {
        Prefs().DeleteKey(key);
    }
}

bool Flag(const char *key)
{
    return Prefs().GetInt(key, 0) == 1;
}

Wallet::Cents StoredCents(const char *key)
{
    return Wallet::ToCents(Prefs().GetFloat(key, 0.0f));
}

std::string Yuan(Wallet::Cents cents)
{
    return MoneyText::Fixed(Wallet::ToYuan(cents), 2);
}

} // namespace

struct Wallet::RunState
{
    std::int32_t cashCount = 0;
    bool redOpen = false;
    bool positionKnown = false;
};

Wallet::RunState &Wallet::Run()
{
    static RunState state;
    return state;
}

// Only the memory part is reset; balance, pending marks and reward position stay in the
// preferences.
void Wallet::ResetRunState()
{
    Run() = RunState{};
}

// A non-finite amount becomes 0, since llround has no defined result for it. Rounding matters:
// 0.7f times 100 is about 69.999999, which becomes 70 cents where a cast would cut it to 69.
Wallet::Cents Wallet::ToCents(double yuan)
{
    if (!std::isfinite(yuan))
    {
        return 0;
    }
    // Through the shown two decimals, so that a cent is what the player sees.
    return std::llround(static_cast<double>(MoneyText::Round(static_cast<float>(yuan), 2)) * 100.0);
}

float Wallet::ToYuan(Cents cents)
{
    return static_cast<float>(static_cast<double>(cents) / 100.0);
}

bool Wallet::IsBalance(double yuan)
{
    return std::isfinite(yuan) && yuan >= 0.0 && yuan <= 100000.0;
}

// Built at the first call, so listeners can connect whatever the order of static initialisation.
engine::Signal<void(Wallet::Cents), Wallet> &Wallet::BalanceChanged()
{
    static engine::Signal<void(Cents), Wallet> signal;
    return signal;
}

engine::Signal<void(), Wallet> &Wallet::SyncWanted()
{
    static engine::Signal<void(), Wallet> signal;
    return signal;
}

engine::Signal<void(int), Wallet> &Wallet::ActiveDayCounted()
{
    static engine::Signal<void(int), Wallet> signal;
    return signal;
}

Wallet::Cents Wallet::Balance()
{
    return StoredCents(KEY_MONEY);
}

// Listeners that ask for Balance already get the new value. They are told even when the amount is
// the same as before.
void Wallet::Store(Cents balance)
{
    Prefs().SetFloat(KEY_MONEY, ToYuan(balance));
    // Money is in the store before anyone hears of it (the end of the frame is too late for a kill).
    Prefs().Flush();
    MoneyManager::sendChange(ToYuan(balance));
    BalanceChanged().Raise(balance);
}

void Wallet::Credit(Cents amount)
{
    // Marked before it is stored: a kill before the server confirms it must not lose the credit.
    SetUnconfirmed(true);
    if (IsWithdrawalPending())
    {
        // The credit is added to the balance as well; this separate sum adds up over several
        // credits and is flushed by Store below.
        Prefs().SetFloat(KEY_CASH_PENDING_CREDIT, ToYuan(CreditWhilePending() + amount));
    }
    Store(Balance() + amount);
    SyncWanted().Raise();
}

void Wallet::Debit(Cents amount)
{
    Store(Balance() - amount);
}

void Wallet::SetBalanceYuan(float yuan)
{
    Prefs().SetFloat(KEY_MONEY, yuan);
    Prefs().Flush();
}

void Wallet::AdoptServerBalance(Cents balance, const std::string &why)
{
    const Cents local = Balance();
    // Cleared before the comparison, so both paths flush the removed mark.
    SetUnconfirmed(false);
    if (local == balance)
    {
        Prefs().Flush();
        return;
    }
    engine::Log::Warning("wallet>>>" + why + ": the server holds " + Yuan(balance) + ", not " + Yuan(local) +
                         "; showing the server's balance");
    Store(balance);
}

bool Wallet::IsUnconfirmed()
{
    return Flag(KEY_MONEY_UNCONFIRMED);
}

void Wallet::SetUnconfirmed(bool unconfirmed)
{
    SetFlag(KEY_MONEY_UNCONFIRMED, unconfirmed);
}

void Wallet::ConfirmSynced(Cents sent)
{
    // A credit made while the sync was travelling keeps the mark: with 500 sent and 530 now held,
    // the server still lacks 30.
    if (sent == Balance())
    {
        SetUnconfirmed(false);
    }
}

void Wallet::BeginWithdrawal(Cents amount)
{
    SetFlag(KEY_CASH_PENDING, true);
    Prefs().SetFloat(KEY_CASH_PENDING_AMOUNT, ToYuan(amount));
    // Drops any sum left from an earlier withdrawal, so only credits made from here on count.
    Prefs().DeleteKey(KEY_CASH_PENDING_CREDIT);
    // A kill right after the request left must still find it marked.
    Prefs().Flush();
}

bool Wallet::IsWithdrawalPending()
{
    return Flag(KEY_CASH_PENDING);
}

Wallet::Cents Wallet::PendingWithdrawal()
{
    return IsWithdrawalPending() ? StoredCents(KEY_CASH_PENDING_AMOUNT) : 0;
}

Wallet::Cents Wallet::CreditWhilePending()
{
    return StoredCents(KEY_CASH_PENDING_CREDIT);
}

namespace
{

// Does not flush; the callers do so afterwards, directly or through Store.
void ClearPending()
{
    SetFlag(Wallet::KEY_CASH_PENDING, false);
    Prefs().DeleteKey(Wallet::KEY_CASH_PENDING_CREDIT);
    Prefs().DeleteKey(Wallet::KEY_CASH_PENDING_AMOUNT);
}

} // namespace

void Wallet::SettleWithdrawal(bool paid)
{
    // Read before ClearPending, after which it would be 0.
    const Cents amount = PendingWithdrawal();
    ClearPending();
    if (paid)
    {
        // Set before the debit, so balance listeners already see the withdrawal on record. Credits
        // made meanwhile are in the balance: 1000 plus 50, less 300 paid, leaves 750.
        SetCashCount(1);
        Debit(amount);
    }
    else
    {
        Prefs().Flush();
    }
}

// Replaces the local balance instead of debiting it: a server balance of 700 and a pending credit
// of 50 give 750. The 50 is unknown to the server, so the balance is marked unconfirmed and a sync
// requested; without credits neither happens.
void Wallet::SettleFromServer(Cents serverBalance)
{
    const Cents credit = CreditWhilePending();
    ClearPending();
    engine::Log::Info("http>>>balance settled after a withdrawal of unknown outcome: server " + Yuan(serverBalance) +
                      " + " + Yuan(credit));
    SetUnconfirmed(credit != 0);
    Store(serverBalance + credit);
    if (credit != 0)
    {
        SyncWanted().Raise();
    }
}

std::int32_t Wallet::CashCount()
{
    return Run().cashCount;
}

void Wallet::SetCashCount(std::int32_t count)
{
    Run().cashCount = count;
}

bool Wallet::RedOpen()
{
    return Run().redOpen;
}

void Wallet::SetRedOpen(bool open)
{
    Run().redOpen = open;
}

bool Wallet::PositionKnown()
{
    return Run().positionKnown;
}

void Wallet::SetPositionKnown(bool known)
{
    Run().positionKnown = known;
}

int Wallet::RewardPosition()
{
    return Prefs().GetInt(KEY_RED_INT, 0);
}

void Wallet::SetRewardPosition(int position)
{
    Prefs().SetInt(KEY_RED_INT, position);
}

// Use this for local moves only; SetRewardPosition raises nothing, so storing the server's own
// answer starts no sync.
void Wallet::MoveRewardPosition(int position)
{
    SetRewardPosition(position);
    SyncWanted().Raise();
}

int Wallet::ActiveDays()
{
    return Prefs().GetInt(KEY_DAYS, 0);
}

void Wallet::SetActiveDays(int days)
{
    Prefs().SetInt(KEY_DAYS, days);
}

// Adds one at each call without looking at the date, so calling it once a day is up to the caller.
void Wallet::CountActiveDay()
{
    SetActiveDays(ActiveDays() + 1);
    ActiveDayCounted().Raise(ActiveDays());
}
