#pragma once

#include "Database.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace devserver
{

/// The lottery state exactly as the client last uploaded it, parsed.
struct Lottery
{
    std::int64_t lotteryNum = 0;
    double allDebrisNum = 0;
    std::int64_t redmergaNum = 0;
    std::int64_t redmergalotteryNum = 0;
    std::int64_t showVideoNum = 0;
    std::int32_t nextRedNum = 0;
    std::int32_t isOne = 0;
    std::int32_t aliShow = 0;
};

struct Account
{
    std::int64_t userId = 0;
    std::string deviceId;
    std::string session;
    /// Only Store::ChangeBalance writes it, so that every change has its ledger row.
    std::int64_t balanceCents = 0;
    std::int32_t coin = 0;
    std::int32_t rvCount = 0;
    std::int32_t activeDays = 0;
    /// The server day on which the last active day was counted; -1 before the first.
    std::int64_t lastActiveDay = -1;
    bool lucky = false;
    std::string wxOpenId;
    std::int64_t createTime = 0;
    std::int64_t loginTime = 0;
    Lottery lottery;
    /// SHA-256 (hex) of the device secret the server issued at creation; "" for an account of an older
    /// database, which the next sign-in claims.
    std::string secretHash;
    /// Confirmed videos that paid for a credit so far.
    std::int64_t videosUsed = 0;
    /// The free first red packet (at a balance of 0) has been paid.
    bool freeRedUsed = false;
    /// Wheel spins the server knows of and that have not paid a prize yet.
    std::int32_t spinChances = 0;
    /// The server day whose daily wheel chance was given; -1 before the first.
    std::int64_t spinDay = -1;
    /// The client moved the reward position to the row its next red packet pays, before the credit.
    bool rowOpened = false;
    /// Sign-ins that named this device without its secret.
    std::int64_t refusedSignIns = 0;
    /// A request came back with the session or the secret issued at creation: the device has them.
    /// Until then the account is empty (no request could reach it) and the next sign-in of its
    /// device without a secret takes it over with a new one, as when the first reply was lost.
    bool secretProven = true;
};

/// What one account was credited on one server day, for the daily caps and the active-day rule.
struct DailyCount
{
    std::int64_t userId = 0;
    std::int64_t day = 0;
    std::int32_t redPackets = 0;
    std::int32_t spins = 0;
    std::int64_t creditCents = 0;
};

/// Something a client sent that the rules cannot explain.
struct FraudSignal
{
    std::int64_t id = 0;
    /// 0 when no account is known (a sign-in without its secret names one, though).
    std::int64_t userId = 0;
    std::string peer;
    /// What was attempted: "sync", "signin", "bind", "withdraw", "video", "days".
    std::string kind;
    std::string claimed;
    std::string allowed;
    std::int64_t time = 0;
};

/// Sums of paid withdrawals for a cap.
struct WithdrawalSum
{
    std::int64_t count = 0;
    std::int64_t cents = 0;
};

struct LedgerEntry
{
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t deltaCents = 0;
    std::int64_t balanceCents = 0;
    std::string cause;
    std::int64_t time = 0;
};

struct Withdrawal
{
    std::int64_t id = 0;
    std::int64_t userId = 0;
    std::int64_t amountCents = 0;
    std::int64_t day = 0;
    std::int64_t time = 0;
    std::int32_t status = 0;
    /// The open id and the peer address it was paid to and from, for the caps across accounts.
    std::string openId;
    std::string peer;
};

struct Report
{
    std::int64_t id = 0;
    std::string kind;
    bool accepted = false;
    std::string detail;
    std::int64_t time = 0;
};

/// A new balance and why, written with its ledger row.
struct BalanceChange
{
    std::int64_t balanceCents = 0;
    std::string cause;
    std::int64_t now = 0;
};

/// A balance that its ledger rows do not add up to.
struct LedgerMismatch
{
    std::int64_t userId = 0;
    std::int64_t balanceCents = 0;
    std::int64_t ledgerCents = 0;
};

/// The reference server's database, in SQLite or PostgreSQL (Database::Open): accounts, the money
/// ledger, withdrawals, confirmed videos, daily counts, fraud signals, rate-limit events, issued WeChat
/// tokens, received reports, user tags and the clock offset. Several server
/// processes can share one PostgreSQL database: nothing of a player lives only in a process. Every
/// statement is prepared once per connection with bound parameters; every money change is one
/// transaction that locks the account's row. Safe to call from several threads. A database failure
/// throws Store::Error; the request that met it fails.
class Store
{
  public:
    using Error = SqlConnection::Error;
    using Conflict = SqlConnection::Conflict;

    /// Opens `target` (a PostgreSQL URI or an SQLite path, created when missing) and brings its schema
    /// forward to this server's version; a database newer than this server is refused.
    explicit Store(const std::string &target);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    /// True for the one-connection engine: the service then takes one request at a time.
    bool OneAtATime() const
    {
        return m_database->MaxConnections() == 1;
    }
    std::string Describe() const
    {
        return m_database->Describe();
    }
    std::int64_t SchemaVersion();

    std::optional<Account> FindByDevice(const std::string &deviceId);
    std::optional<Account> FindBySession(const std::string &session);
    std::optional<Account> FindById(std::int64_t userId);
    /// The account an open id is bound to (one at most).
    std::optional<Account> FindByOpenId(const std::string &openId);
    std::vector<Account> Accounts();
    /// A new account with a zero balance, reached with the secret whose hash is `secretHash`.
    Account Create(const std::string &deviceId, const std::string &session, const std::string &secretHash,
                   std::int32_t spinChances, std::int64_t now);
    /// Writes every field but the balance.
    void Save(const Account &account);
    /// Writes every field, and the new balance with its ledger row, in one transaction.
    void Save(const Account &account, const BalanceChange &change);
    /// Sets the balance and records the change with its cause in the same transaction; no row when
    /// the balance does not change.
    void ChangeBalance(std::int64_t userId, std::int64_t balanceCents, const std::string &cause, std::int64_t now);
    std::vector<LedgerEntry> Ledger(std::int64_t userId);

    /// Books credits a sync explained: the account's fields, the day's counts and the new balance with
    /// its ledger row, in one transaction.
    void Credit(const Account &account, const DailyCount &daily, std::int64_t balanceCents, const std::string &cause,
                std::int64_t now);
    /// What a sync's rules read of an account besides its row, in one statement.
    struct SyncFacts
    {
        bool withdrawn = false;
        /// The day's counts (zeros when nothing was credited that day).
        DailyCount daily;
        /// The newest ledger row's cause and change ("" and 0 without one).
        std::string lastCause;
        std::int64_t lastDeltaCents = 0;
        std::int64_t videosConfirmed = 0;
    };
    SyncFacts FactsForSync(std::int64_t userId, std::int64_t day);

    /// Pays out: the withdrawal and its ledger row in one transaction, with the account's row locked;
    /// false, and nothing written, when that account already has a withdrawal on `day` or its balance
    /// does not cover the amount (two requests racing through two servers pay once).
    bool Withdraw(std::int64_t userId, std::int64_t amountCents, std::int64_t day, const std::string &openId,
                  const std::string &peer, std::int64_t now);
    /// Inside a unit of work: withdrawals from the same address or the same open id wait for this one's
    /// unit to end, so that the caps across accounts are read and paid as one.
    void LockWithdrawalsOf(const std::string &peer, const std::string &openId);
    std::vector<Withdrawal> Withdrawals(std::int64_t userId);
    /// Paid withdrawals on server days from `fromDay` on, by account, by open id or by peer address.
    WithdrawalSum WithdrawnByAccount(std::int64_t userId, std::int64_t fromDay);
    WithdrawalSum WithdrawnByOpenId(const std::string &openId, std::int64_t fromDay);
    WithdrawalSum WithdrawnByPeer(const std::string &peer, std::int64_t fromDay);

    /// Records a rewarded video the ad network confirmed; false when the transaction id was seen before.
    bool AddVideo(const std::string &transactionId, std::int64_t userId, const std::string &placement,
                  std::int64_t time, std::int64_t day);
    /// Confirmed videos of an account, in all and on one server day.
    std::int64_t VideosConfirmed(std::int64_t userId);
    std::int64_t VideosOnDay(std::int64_t userId, std::int64_t day);

    void AddFraudSignal(const FraudSignal &signal);
    /// Every signal, or one account's (`userId` > 0).
    std::vector<FraudSignal> FraudSignals(std::int64_t userId = 0);

    /// Rate limits: records one event of `kind` for `key` and counts those since `since` (this one
    /// included). Older events of that kind are dropped on the way about once a minute.
    std::int64_t CountEvent(const std::string &kind, const std::string &key, std::int64_t since, std::int64_t now);
    /// Counts without recording.
    std::int64_t EventsSince(const std::string &kind, const std::string &key, std::int64_t since);

    void AddWxToken(const std::string &token, const std::string &openId, std::int64_t now);
    std::optional<std::string> WxOpenIdForToken(const std::string &token);

    void AddReport(const std::string &kind, bool accepted, const std::string &detail, std::int64_t now);
    std::vector<Report> Reports();

    /// The user tags of an id as a JSON array text, or nothing when none were set.
    std::optional<std::string> Tags(const std::string &gtUid);
    void SetTags(const std::string &gtUid, const std::string &tagsJson);

    /// Every account whose balance is not the sum of its ledger's changes.
    std::vector<LedgerMismatch> CheckLedger();

    /// Read once per unit of work.
    std::int64_t ClockOffset();
    void SetClockOffset(std::int64_t seconds);

    /// One request's work. While it lives, every call this thread makes on the store runs in one
    /// transaction, begun at the first call: the request's changes are one commit, and the accounts it
    /// reads stay locked (on the engine that locks rows) until it ends, so two requests for one account
    /// through two servers run one after the other. Without Commit it rolls back. Units do not nest.
    ///
    /// On the one-connection engine units run one at a time, and those that arrive while one runs share
    /// its transaction, each in a savepoint of it (a group commit): the last of the group commits them
    /// all with one flush of the disk, and each unit's Commit returns only once its changes are durable
    /// (or throws when they are not).
    class Unit
    {
      public:
        explicit Unit(Store &store);
        ~Unit();
        Unit(const Unit &) = delete;
        Unit &operator=(const Unit &) = delete;
        void Commit();

      private:
        friend class Store;
        Store &m_store;
        /// The one-connection engine's turn, held from the unit's first call until its work is in the
        /// shared transaction.
        std::unique_lock<std::mutex> m_turn;
        std::unique_ptr<SqlConnection> m_connection;
        /// In a savepoint of the shared transaction (one-connection engine).
        bool m_grouped = false;
        std::optional<std::int64_t> m_clockOffset;
    };

  private:
    /// A connection for one call: the thread's unit's, or one of the pool, given back when it goes.
    class Lease
    {
      public:
        explicit Lease(Store &store);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        SqlConnection *operator->()
        {
            return m_use;
        }
        SqlConnection &operator*()
        {
            return *m_use;
        }
        /// True when the call runs inside the thread's unit, whose transaction it shares.
        bool InUnit() const
        {
            return m_unit != nullptr;
        }
        Unit *GetUnit() const
        {
            return m_unit;
        }

      private:
        Store &m_store;
        Unit *m_unit = nullptr;
        std::unique_ptr<SqlConnection> m_connection;
        SqlConnection *m_use = nullptr;
    };

    std::unique_ptr<SqlConnection> Acquire();
    void Release(std::unique_ptr<SqlConnection> connection);
    /// The shared transaction's end, with the turn held: commits it (or, `commit` false, rolls it
    /// back), and wakes the units waiting for it.
    void EndGroup(bool commit);

    void Migrate();
    /// True about once a minute for each kind: time to drop every key's old events of that kind.
    bool SweepDue(const std::string &kind, std::int64_t now);
    /// `column` is one of the fixed key columns, never outside text.
    std::optional<Account> FindWhere(const char *column, const SqlValue &key);
    static std::int64_t LockedBalance(SqlConnection &c, std::int64_t userId);
    static void SaveIn(SqlConnection &c, const Account &account);
    /// The statement that writes every field of an account but its balance.
    static SqlStatement SaveStatement(const Account &account);
    WithdrawalSum WithdrawnWhere(const char *column, const SqlValue &key, std::int64_t fromDay);
    /// Sets the balance with its ledger row; `before` runs first, in the same round trip as the read
    /// of the old balance.
    static void ChangeBalanceIn(SqlConnection &c, std::int64_t userId, std::int64_t balanceCents,
                                const std::string &cause, std::int64_t now, std::vector<SqlStatement> before = {});

    std::unique_ptr<Database> m_database;
    std::mutex m_mutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<SqlConnection>> m_idle;
    std::size_t m_open = 0;
    /// Group commit on the one-connection engine: the turn, the units waiting for it, the shared
    /// transaction, and the groups ended so far (which of them failed).
    std::mutex m_turnMutex;
    std::atomic<int> m_waitingForTurn{0};
    /// Under the turn.
    std::unique_ptr<SqlConnection> m_group;
    int m_groupSize = 0;
    /// Written under the turn and m_groupMutex; the units waiting for their group read them under the latter.
    std::mutex m_groupMutex;
    std::condition_variable m_groupEnded;
    std::int64_t m_groupsEnded = 0;
    std::set<std::int64_t> m_failedGroups;
    /// When every key's old rate-limit events of a kind were last dropped, by kind (under m_mutex).
    std::map<std::string, std::int64_t> m_lastSweep;
};

} // namespace devserver
