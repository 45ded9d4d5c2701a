/*
 * Keeps the server's accounts, balances, withdrawals, videos and counters in a SQL database, and
 * decides how calls share connections and transactions. An operation takes a Lease, which gives it
 * a pooled connection or, inside a Unit, the transaction of that unit. When units must go one at a
 * time, they take turns on one connection and share a group transaction, each behind a savepoint,
 * and Unit::Commit returns only after the group has ended. A unit destroyed without Commit is
 * undone. Balances move together with a ledger entry, so that the entries of an account add up to
 * its balance.
 */
#include "Store.h"

#include <utility>

namespace devserver
{

namespace
{

// The unit of work open on this thread, or null. A Lease finds it here, so the store's methods
// join it without a parameter; a unit must therefore be used and destroyed on the thread that made
// it.
thread_local Store::Unit *t_unit = nullptr;

/// Begin … Commit on one connection, rolled back when left by an exception. Inside a unit of work it
/// is the unit's transaction, which commits when the unit does.
template <typename Lease> class Transaction
{
  public:
    // Inside a unit m_done starts as true, which turns Begin, Commit and Rollback here into
    // nothing. Ending the unit's transaction from here would cut the request's work in two.
    explicit Transaction(Lease &c) : m_c(*c), m_done(c.InUnit())
    {
        if (!m_done)
        {
            m_c.Begin();
        }
    }
    ~Transaction()
    {
        if (!m_done)
        {
            m_c.Rollback();
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void Commit()
    {
        if (!m_done)
        {
            m_c.Commit();
            // Set only after the commit succeeded; if that throws, the destructor still rolls
            // back.
            m_done = true;
        }
    }

  private:
    // Borrowed from the lease, so a Transaction is declared after its Lease and is destroyed
    // before the connection goes back.
    SqlConnection &m_c;
    bool m_done;
};

// Rows are read by position, so this order must match ReadAccount. A new column goes into both at
// the same place, and into SaveStatement if it can change.
constexpr const char *kAccountColumns =
    "user_id, device_id, session, balance_cents, coin, rv_count, active_days, last_active_day, lucky, wx_openid, "
    "create_time, login_time, lottery_num, all_debris_num, redmerga_num, redmergalottery_num, show_video_num, "
    "next_red_num, is_one, ali_show, secret_hash, videos_used, free_red_used, spin_chances, spin_day, "
    "refused_signins, row_opened, secret_proven";

// Each call takes the next column of the current row, so the order of these lines is the mapping.
// The caller has moved to a row with Next.
Account ReadAccount(SqlRows &row)
{
    Account a;
    a.userId = row.Int();
    a.deviceId = row.Text();
    a.session = row.Text();
    a.balanceCents = row.Int();
    a.coin = row.Int32();
    a.rvCount = row.Int32();
    a.activeDays = row.Int32();
    a.lastActiveDay = row.Int();
    a.lucky = row.Int() != 0;
    a.wxOpenId = row.Text();
    a.createTime = row.Int();
    a.loginTime = row.Int();
    a.lottery.lotteryNum = row.Int();
    a.lottery.allDebrisNum = row.Real();
    a.lottery.redmergaNum = row.Int();
    a.lottery.redmergalotteryNum = row.Int();
    a.lottery.showVideoNum = row.Int();
    a.lottery.nextRedNum = row.Int32();
    a.lottery.isOne = row.Int32();
    a.lottery.aliShow = row.Int32();
    a.secretHash = row.Text();
    a.videosUsed = row.Int();
    a.freeRedUsed = row.Int() != 0;
    a.spinChances = row.Int32();
    a.spinDay = row.Int();
    a.refusedSignIns = row.Int();
    a.rowOpened = row.Int() != 0;
    a.secretProven = row.Int() != 0;
    return a;
}

} // namespace

// Hands out an idle connection, opens one while fewer than MaxConnections exist, or blocks until
// Release. m_open counts idle and leased connections together. With a limit of 1, a thread outside
// a unit that asks for a second lease while holding its first would wait for itself.
std::unique_ptr<SqlConnection> Store::Acquire()
{
    std::unique_lock lock(m_mutex);
    m_returned.wait(lock, [this] { return !m_idle.empty() || m_open < m_database->MaxConnections(); });
    if (!m_idle.empty())
    {
        auto connection = std::move(m_idle.back());
        m_idle.pop_back();
        return connection;
    }
    // The slot is claimed before the lock is dropped, so that others cannot pass the limit while
    // Connect runs without holding them up.
    ++m_open;
    lock.unlock();
    try
    {
        return m_database->Connect();
    }
    catch (...)
    {
        // Gives the slot back and wakes a waiter, which may then try to connect itself. Otherwise
        // each failed attempt would shrink the pool for good.
        lock.lock();
        --m_open;
        m_returned.notify_one();
        throw;
    }
}

void Store::Release(std::unique_ptr<SqlConnection> connection)
{
    std::lock_guard lock(m_mutex);
    if (connection && !connection->Broken())
    {
        m_idle.push_back(std::move(connection));
    }
    else
    {
        // A lost connection is dropped; the next lease opens a fresh one.
        --m_open;
    }
    // Either branch made room for exactly one caller, by an idle connection or a free slot.
    m_returned.notify_one();
}

// Outside a unit the lease has its own connection, which the destructor returns. Inside a unit of
// this store it borrows: the shared group's connection when units go one at a time, else the
// unit's own, begun at its first lease. When it borrows, m_connection stays empty and the
// destructor returns nothing.
Store::Lease::Lease(Store &store) : m_store(store)
{
    if (t_unit != nullptr && &t_unit->m_store == &store)
    {
        m_unit = t_unit;
        if (store.OneAtATime())
        {
            if (!m_unit->m_turn.owns_lock())
            {
                // Taken at the first call, so that what the request does before it (reading its body)
                // runs beside the others.
                ++store.m_waitingForTurn;
                // Being counted while blocked here tells the unit that holds the turn that another
                // follows, so it can leave the group open for that one to end.
                m_unit->m_turn = std::unique_lock(store.m_turnMutex);
                --store.m_waitingForTurn;
            }
            if (!m_unit->m_grouped)
            {
                if (!store.m_group)
                {
                    auto connection = store.Acquire();
                    connection->Begin();
                    store.m_group = std::move(connection);
                }
                // The savepoint lets this unit be undone without touching the finished units
                // before it in the group. One name is enough, because a unit keeps the turn until
                // its savepoint is gone.
                store.m_group->Run("SAVEPOINT unit");
                m_unit->m_grouped = true;
            }
            m_use = store.m_group.get();
            return;
        }
        if (!m_unit->m_connection)
        {
            auto connection = store.Acquire();
            connection->Begin();
            m_unit->m_connection = std::move(connection);
        }
        m_use = m_unit->m_connection.get();
        return;
    }
    m_connection = store.Acquire();
    m_use = m_connection.get();
}

Store::Lease::~Lease()
{
    if (m_connection)
    {
        m_store.Release(std::move(m_connection));
    }
}

// Takes neither a connection nor the turn; the first lease does that. A second unit on the same
// thread is refused, as t_unit has room for only one.
Store::Unit::Unit(Store &store) : m_store(store)
{
    if (t_unit != nullptr)
    {
        throw Error("a unit of work inside another");
    }
    t_unit = this;
}

// Undoes what Commit did not finish. In a group only this unit's savepoint is undone and the work
// of the others stays; a unit with its own connection rolls back its whole transaction.
Store::Unit::~Unit()
{
    t_unit = nullptr;
    if (m_grouped)
    {
        try
        {
            // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE removes it
            // before the next unit opens one of the same name.
            m_store.m_group->Run("ROLLBACK TO SAVEPOINT unit");
            m_store.m_group->Run("RELEASE SAVEPOINT unit");
        }
        catch (const Error &)
        {
            // The engine ended the shared transaction itself (a full disk): the whole group is lost.
            m_store.EndGroup(false);
        }
    }
    // The units waiting in the group are complete; with nobody coming after, nobody else would end it.
    if (m_turn.owns_lock() && m_store.m_group && m_store.m_waitingForTurn.load() == 0)
    {
        // The turn guards m_group, and it is let go only when m_turn is destroyed after this body.
        m_store.EndGroup(true);
    }
    if (m_connection)
    {
        m_connection->Rollback();
        m_store.Release(std::move(m_connection));
    }
}

// A normal return means the work is committed; otherwise this throws Error. A unit with its own
// connection commits at once. In a group, suppose A, B and C arrive together: A and B release
// their savepoints and wait here, then C finds nobody behind it, commits for all three and wakes
// the others. A unit that never took a lease has nothing to commit.
void Store::Unit::Commit()
{
    if (m_connection)
    {
        m_connection->Commit();
        m_store.Release(std::move(m_connection));
        return;
    }
    if (!m_turn.owns_lock())
    {
        return;
    }
    // The turn can be held without a savepoint when a lease failed while joining the group. Such a
    // unit has no work in it and does not wait for its end.
    const bool joined = m_grouped;
    if (joined)
    {
        // Folds the unit's changes into the group's transaction; they become lasting only when
        // that commits. If this throws, m_grouped is still set and the destructor undoes the unit.
        m_store.m_group->Run("RELEASE SAVEPOINT unit");
        m_grouped = false;
        ++m_store.m_groupSize;
    }
    // Read while the turn is held and before EndGroup raises the counter, so it is the number of
    // the group this unit joined.
    const std::int64_t group = m_store.m_groupsEnded;
    // The last unit of a burst commits for all; a long burst is cut into groups so that none waits long.
    constexpr int kLargestGroup = 64;
    // With 10 units in the group and 3 waiting the group stays open; with 64 in it, or nobody
    // waiting, it ends now.
    if (m_store.m_group && (m_store.m_waitingForTurn.load() == 0 || m_store.m_groupSize >= kLargestGroup))
    {
        m_store.EndGroup(true);
    }
    // Let go before the wait below: the units that follow need the turn, and one of them has to
    // end this group.
    m_turn.unlock();
    if (!joined)
    {
        return;
    }
    std::unique_lock lock(m_store.m_groupMutex);
    // If this unit ended the group itself, the counter has already moved and the wait is over at
    // once.
    m_store.m_groupEnded.wait(lock, [&] { return m_store.m_groupsEnded != group; });
    // Each unit of a failed group gets the error, not only the one that ran the commit, because
    // the changes of all were lost together.
    if (m_store.m_failedGroups.count(group) > 0)
    {
        throw Error("the transaction shared with other requests failed to commit");
    }
}

// Called with the turn held. It ends the shared transaction, returns the connection and wakes the
// units waiting in Commit. A failed commit is not thrown but noted under the group's number, since
// the caller may be a destructor and the other members have to learn of it too.
void Store::EndGroup(bool commit)
{
    if (m_group)
    {
        bool committed = false;
        if (commit)
        {
            try
            {
                m_group->Commit();
                committed = true;
            }
            catch (const Error &)
            {
            }
        }
        // A failed commit can leave the transaction open, and the connection must not go back to
        // the pool with one.
        if (!committed)
        {
            m_group->Rollback();
        }
        Release(std::move(m_group));
        std::lock_guard lock(m_groupMutex);
        if (!committed)
        {
            // Recorded under the number the members remember and before the counter is raised, so
            // a unit that wakes finds the entry already there.
            m_failedGroups.insert(m_groupsEnded);
        }
    }
    m_groupSize = 0;
    {
        std::lock_guard lock(m_groupMutex);
        ++m_groupsEnded;
    }
    m_groupEnded.notify_all();
}

// Throws when the database cannot be opened or migrated, so a Store that exists has the schema
// this program expects.
Store::Store(const std::string &target) : m_database(Database::Open(target))
{
    Migrate();
}

Store::~Store() = default;

// Brings the schema up to date in one transaction. In SQLite, schema changes roll back like any
// others, so a step that throws leaves both the schema and its version as they were.
void Store::Migrate()
{
    Lease c(*this);
    Transaction transaction(c);
    // Comes before the version is read, so that of two servers starting together the second sees
    // what the first recorded and has no steps left. For SQLite the text is empty, as Begin
    // already holds the write lock.
    c->Exec(m_database->MigrationLock());
    c->Exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value BIGINT NOT NULL)");
    SqlRows found = c->Run("SELECT value FROM meta WHERE key = 'schema_version'");
    // No row means a new database or one from before versions; the first SQLite step accepts
    // either.
    const std::int64_t version = found.Next() ? found.Int() : 0;
    const auto &steps = m_database->Migrations();
    if (version > static_cast<std::int64_t>(steps.size()))
    {
        throw Error("the database's schema is version " + std::to_string(version) + ", newer than this server's " +
                    std::to_string(steps.size()) + ": run a newer server");
    }
    // The version is also the index of the next step: at version 3 of 5, steps[3] and steps[4]
    // run, which are the fourth and fifth.
    for (auto step = static_cast<std::size_t>(version); step < steps.size(); ++step)
    {
        steps[step](*c);
    }
    c->Run("INSERT INTO meta(key, value) VALUES('schema_version', ?) "
           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
           {static_cast<std::int64_t>(steps.size())});
    transaction.Commit();
}

std::int64_t Store::SchemaVersion()
{
    Lease c(*this);
    SqlRows found = c->Run("SELECT value FROM meta WHERE key = 'schema_version'");
    return found.Next() ? found.Int() : 0;
}

// The column name becomes part of the SQL, so it has to be a constant, as it is in the callers
// below; the key is bound. Their columns are unique for the values they search, so there is at
// most one row.
std::optional<Account> Store::FindWhere(const char *column, const SqlValue &key)
{
    Lease c(*this);
    // A request's accounts stay locked until it ends, so that what it decides from them still holds
    // when it writes.
    SqlRows query = c->Run(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + column + " = ?" +
                               (c.InUnit() ? c->ForUpdate() : ""),
                           {key});
    if (!query.Next())
    {
        return std::nullopt;
    }
    return ReadAccount(query);
}

std::optional<Account> Store::FindByDevice(const std::string &deviceId)
{
    return FindWhere("device_id", deviceId);
}

std::optional<Account> Store::FindBySession(const std::string &session)
{
    return FindWhere("session", session);
}

std::optional<Account> Store::FindById(std::int64_t userId)
{
    return FindWhere("user_id", userId);
}

std::optional<Account> Store::FindByOpenId(const std::string &openId)
{
    // An account without an openid stores '', so a search for it would return some unrelated
    // account.
    if (openId.empty())
    {
        return std::nullopt;
    }
    return FindWhere("wx_openid", openId);
}

// Takes no row locks, even inside a unit, unlike FindWhere.
std::vector<Account> Store::Accounts()
{
    Lease c(*this);
    SqlRows query = c->Run(std::string("SELECT ") + kAccountColumns + " FROM accounts ORDER BY user_id");
    std::vector<Account> out;
    while (query.Next())
    {
        out.push_back(ReadAccount(query));
    }
    return out;
}

// Makes the device's account, or returns the existing one unchanged with its own session and
// secret, so the caller goes by the returned account and not by what it passed. secret_proven is
// written as 0 because the SQLite column's default of 1 is meant for accounts older than the
// column.
Account Store::Create(const std::string &deviceId, const std::string &session, const std::string &secretHash,
                      std::int32_t spinChances, std::int64_t now)
{
    {
        Lease c(*this);
        // Two servers creating the same device's account at once: the second finds the first's.
        SqlRows created =
            c->Run("INSERT INTO accounts(device_id, session, create_time, login_time, secret_hash, spin_chances, "
                   "secret_proven) VALUES(?, ?, ?, ?, ?, ?, 0) ON CONFLICT(device_id) DO NOTHING RETURNING user_id",
                   {deviceId, session, now, now, secretHash, std::int64_t{spinChances}});
        // RETURNING yields a row only when the insert took place; after a conflict the look-up
        // below takes over.
        if (created.Next())
        {
            const std::int64_t userId = created.Int();
            // Read back so that the columns left to their defaults come out as stored.
            SqlRows query =
                c->Run(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE user_id = ?", {userId});
            if (query.Next())
            {
                return ReadAccount(query);
            }
        }
    }
    // The first lease ended with its block. FindByDevice takes its own, and outside a unit with a
    // single connection it would otherwise wait forever.
    if (auto account = FindByDevice(deviceId))
    {
        return *account;
    }
    throw Error("no account for " + deviceId + " after creating it");
}

// Does not write the balance: a changed balanceCents in the account is ignored here. The overload
// with a BalanceChange is for that.
void Store::Save(const Account &a)
{
    Lease c(*this);
    SaveIn(*c, a);
}

// The account's fields, the balance and the ledger entry are written together or not at all.
void Store::Save(const Account &a, const BalanceChange &change)
{
    Lease c(*this);
    Transaction transaction(c);
    ChangeBalanceIn(*c, a.userId, change.balanceCents, change.cause, change.now, {SaveStatement(a)});
    transaction.Commit();
}

void Store::SaveIn(SqlConnection &c, const Account &a)
{
    const SqlStatement save = SaveStatement(a);
    c.Run(save.sql, save.params);
}

// Leaves out balance_cents, which moves only with a ledger entry, and device_id and create_time,
// which stay as created. It overwrites all other columns, so saving a stale copy would undo newer
// changes; the lock FindWhere takes inside a unit prevents that. Values are bound by position,
// with user_id last for the WHERE.
SqlStatement Store::SaveStatement(const Account &a)
{
    return {"UPDATE accounts SET session = ?, coin = ?, rv_count = ?, active_days = ?, last_active_day = ?, "
            "lucky = ?, wx_openid = ?, login_time = ?, lottery_num = ?, all_debris_num = ?, "
            "redmerga_num = ?, redmergalottery_num = ?, show_video_num = ?, next_red_num = ?, is_one = ?, "
            "ali_show = ?, secret_hash = ?, videos_used = ?, free_red_used = ?, spin_chances = ?, "
            "spin_day = ?, refused_signins = ?, row_opened = ?, secret_proven = ? WHERE user_id = ?",
            {a.session,
             std::int64_t{a.coin},
             std::int64_t{a.rvCount},
             std::int64_t{a.activeDays},
             a.lastActiveDay,
             std::int64_t{a.lucky ? 1 : 0},
             a.wxOpenId,
             a.loginTime,
             a.lottery.lotteryNum,
             a.lottery.allDebrisNum,
             a.lottery.redmergaNum,
             a.lottery.redmergalotteryNum,
             a.lottery.showVideoNum,
             std::int64_t{a.lottery.nextRedNum},
             std::int64_t{a.lottery.isOne},
             std::int64_t{a.lottery.aliShow},
             a.secretHash,
             a.videosUsed,
             std::int64_t{a.freeRedUsed ? 1 : 0},
             std::int64_t{a.spinChances},
             a.spinDay,
             a.refusedSignIns,
             std::int64_t{a.rowOpened ? 1 : 0},
             std::int64_t{a.secretProven ? 1 : 0},
             a.userId}};
}

// Needs an open transaction, since the lock lasts only as long as that; without one the balance
// could change before it is used.
std::int64_t Store::LockedBalance(SqlConnection &c, std::int64_t userId)
{
    SqlRows current =
        c.Run(std::string("SELECT balance_cents FROM accounts WHERE user_id = ?") + c.ForUpdate(), {userId});
    if (!current.Next())
    {
        throw Error("no account " + std::to_string(userId));
    }
    return current.Int();
}

// balanceCents is the new balance, not the change. With 500 stored and 350 passed, the ledger gets
// -150 and a resulting balance of 350. The caller holds the transaction that keeps the update and
// the entry together.
void Store::ChangeBalanceIn(SqlConnection &c, std::int64_t userId, std::int64_t balanceCents, const std::string &cause,
                            std::int64_t now, std::vector<SqlStatement> before)
{
    // The old balance is read under the row's lock, so the ledger's change is from what was there; the
    // statements before it travel with it.
    before.push_back({std::string("SELECT balance_cents FROM accounts WHERE user_id = ?") + c.ForUpdate(), {userId}});
    std::vector<SqlRows> answers = c.RunAll(before);
    // The balance query was appended last, so its rows are the last answer.
    SqlRows &current = answers.back();
    if (!current.Next())
    {
        throw Error("no account " + std::to_string(userId));
    }
    const std::int64_t old = current.Int();
    // The statements in before have already run, so an unchanged balance still saves the account;
    // only a ledger entry of 0 is left out.
    if (old == balanceCents)
    {
        return;
    }
    c.RunAll({{"UPDATE accounts SET balance_cents = ? WHERE user_id = ?", {balanceCents, userId}},
              {"INSERT INTO ledger(user_id, delta_cents, balance_cents, cause, time) VALUES(?, ?, ?, ?, ?)",
               {userId, balanceCents - old, balanceCents, cause, now}}});
}

void Store::ChangeBalance(std::int64_t userId, std::int64_t balanceCents, const std::string &cause, std::int64_t now)
{
    Lease c(*this);
    Transaction transaction(c);
    ChangeBalanceIn(*c, userId, balanceCents, cause, now);
    transaction.Commit();
}

std::vector<LedgerEntry> Store::Ledger(std::int64_t userId)
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT id, user_id, delta_cents, balance_cents, cause, time FROM ledger WHERE user_id = ? "
                           "ORDER BY id",
                           {userId});
    std::vector<LedgerEntry> out;
    while (query.Next())
    {
        LedgerEntry e;
        e.id = query.Int();
        e.userId = query.Int();
        e.deltaCents = query.Int();
        e.balanceCents = query.Int();
        e.cause = query.Text();
        e.time = query.Int();
        out.push_back(std::move(e));
    }
    return out;
}

// The counts in d are the day's totals and replace the stored ones: passing 3 red packets where
// the row says 2 stores 3, not 5. Account, counts, balance and ledger entry succeed or fail
// together. The new balance is balanceCents, not the one inside account.
void Store::Credit(const Account &account, const DailyCount &d, std::int64_t balanceCents, const std::string &cause,
                   std::int64_t now)
{
    Lease c(*this);
    Transaction transaction(c);
    ChangeBalanceIn(*c, account.userId, balanceCents, cause, now,
                    {SaveStatement(account),
                     {"INSERT INTO daily_counts(user_id, day, red_packets, spins, credit_cents) VALUES(?, ?, ?, ?, ?) "
                      "ON CONFLICT(user_id, day) DO UPDATE SET red_packets = excluded.red_packets, "
                      "spins = excluded.spins, credit_cents = excluded.credit_cents",
                      {account.userId, d.day, std::int64_t{d.redPackets}, std::int64_t{d.spins}, d.creditCents}}});
    transaction.Commit();
}

// Gathers in one query what would otherwise take several. COALESCE supplies 0 or '' for an account
// without counts that day or without ledger entries. The ten parameters follow the ? marks in
// order, so a change to a subquery has to be matched in the list and in the reads below.
Store::SyncFacts Store::FactsForSync(std::int64_t userId, std::int64_t day)
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT (SELECT COUNT(*) FROM withdrawals WHERE user_id = ?), "
                           "COALESCE((SELECT red_packets FROM daily_counts WHERE user_id = ? AND day = ?), 0), "
                           "COALESCE((SELECT spins FROM daily_counts WHERE user_id = ? AND day = ?), 0), "
                           "COALESCE((SELECT credit_cents FROM daily_counts WHERE user_id = ? AND day = ?), 0), "
                           "COALESCE((SELECT cause FROM ledger WHERE user_id = ? ORDER BY id DESC LIMIT 1), ''), "
                           "COALESCE((SELECT delta_cents FROM ledger WHERE user_id = ? ORDER BY id DESC LIMIT 1), 0), "
                           "(SELECT COUNT(*) FROM videos WHERE user_id = ?)",
                           {userId, userId, day, userId, day, userId, day, userId, userId, userId});
    SyncFacts f;
    f.daily.userId = userId;
    f.daily.day = day;
    if (query.Next())
    {
        f.withdrawn = query.Int() > 0;
        f.daily.redPackets = query.Int32();
        f.daily.spins = query.Int32();
        f.daily.creditCents = query.Int();
        f.lastCause = query.Text();
        f.lastDeltaCents = query.Int();
        f.videosConfirmed = query.Int();
    }
    return f;
}

// Returns false and writes nothing when the balance is too small or the day already has a
// withdrawal, whatever its status. With a balance of 1000 and an amount of 300 it records the
// withdrawal, sets 700 and enters -300 in the ledger.
bool Store::Withdraw(std::int64_t userId, std::int64_t amountCents, std::int64_t day, const std::string &openId,
                     const std::string &peer, std::int64_t now)
{
    Lease c(*this);
    Transaction transaction(c);
    // Under the account's lock: a second request for the same day waits here, then sees the first.
    const std::int64_t balance = LockedBalance(*c, userId);
    SqlRows sameDay = c->Run("SELECT COUNT(*) FROM withdrawals WHERE user_id = ? AND day = ?", {userId, day});
    if (balance < amountCents || (sameDay.Next() && sameDay.Int() > 0))
    {
        // Leaving without Commit rolls back a transaction of its own and frees the lock; inside a
        // unit the lock stays until the unit ends.
        return false;
    }
    c->Run("INSERT INTO withdrawals(user_id, amount_cents, day, time, status, openid, peer) "
           "VALUES(?, ?, ?, ?, 1, ?, ?)",
           {userId, amountCents, day, now, openId, peer});
    // Reads the balance again under the same lock, so it finds the value used above and the entry
    // is exactly the amount.
    ChangeBalanceIn(*c, userId, balance - amountCents, "withdraw", now);
    transaction.Commit();
    return true;
}

// Orders withdrawals that share a peer or an openid but not an account, which the row lock in
// Withdraw cannot do. It belongs inside a unit, before the sums that a decision rests on are read.
void Store::LockWithdrawalsOf(const std::string &peer, const std::string &openId)
{
    Lease c(*this);
    // Always in this order, so that two of these never wait for each other.
    c->LockName("withdraw peer " + peer);
    // An empty openid stands for no one, and a lock on it would make unrelated requests wait for
    // each other.
    if (!openId.empty())
    {
        c->LockName("withdraw openid " + openId);
    }
}

std::vector<Withdrawal> Store::Withdrawals(std::int64_t userId)
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT id, user_id, amount_cents, day, time, status, openid, peer FROM withdrawals "
                           "WHERE user_id = ? ORDER BY id",
                           {userId});
    std::vector<Withdrawal> out;
    while (query.Next())
    {
        Withdrawal w;
        w.id = query.Int();
        w.userId = query.Int();
        w.amountCents = query.Int();
        w.day = query.Int();
        w.time = query.Int();
        w.status = query.Int32();
        w.openId = query.Text();
        w.peer = query.Text();
        out.push_back(std::move(w));
    }
    return out;
}

// Counts from fromDay on, that day included, and whatever the status. SUM over no rows is NULL,
// which COALESCE turns into 0. The column has to be a constant name, as the three callers below
// pass.
WithdrawalSum Store::WithdrawnWhere(const char *column, const SqlValue &key, std::int64_t fromDay)
{
    Lease c(*this);
    SqlRows query = c->Run(std::string("SELECT COUNT(*), COALESCE(SUM(amount_cents), 0) FROM withdrawals WHERE ") +
                               column + " = ? AND day >= ?",
                           {key, fromDay});
    WithdrawalSum sum;
    if (query.Next())
    {
        sum.count = query.Int();
        sum.cents = query.Int();
    }
    return sum;
}

WithdrawalSum Store::WithdrawnByAccount(std::int64_t userId, std::int64_t fromDay)
{
    return WithdrawnWhere("user_id", userId, fromDay);
}

WithdrawalSum Store::WithdrawnByOpenId(const std::string &openId, std::int64_t fromDay)
{
    return WithdrawnWhere("openid", openId, fromDay);
}

WithdrawalSum Store::WithdrawnByPeer(const std::string &peer, std::int64_t fromDay)
{
    return WithdrawnWhere("peer", peer, fromDay);
}

// Returns true only when the transaction id is new. A repeat inserts nothing and returns no row,
// so the size is 0 and the answer false, even when it names another user.
bool Store::AddVideo(const std::string &transactionId, std::int64_t userId, const std::string &placement,
                     std::int64_t time, std::int64_t day)
{
    Lease c(*this);
    return c->Run("INSERT INTO videos(transaction_id, user_id, placement, time, day) VALUES(?, ?, ?, ?, ?) "
                  "ON CONFLICT(transaction_id) DO NOTHING RETURNING transaction_id",
                  {transactionId, userId, placement, time, day})
               .Size() == 1;
}

std::int64_t Store::VideosConfirmed(std::int64_t userId)
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT COUNT(*) FROM videos WHERE user_id = ?", {userId});
    return query.Next() ? query.Int() : 0;
}

std::int64_t Store::VideosOnDay(std::int64_t userId, std::int64_t day)
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT COUNT(*) FROM videos WHERE user_id = ? AND day = ?", {userId, day});
    return query.Next() ? query.Int() : 0;
}

void Store::AddFraudSignal(const FraudSignal &f)
{
    Lease c(*this);
    c->Run("INSERT INTO fraud_signals(user_id, peer, kind, claimed, allowed, time) VALUES(?, ?, ?, ?, ?, ?)",
           {f.userId, f.peer, f.kind, f.claimed, f.allowed, f.time});
}

std::vector<FraudSignal> Store::FraudSignals(std::int64_t userId)
{
    Lease c(*this);
    // A userId of 0 makes the first condition true for every row, so it lists the signals of all
    // users.
    SqlRows query = c->Run("SELECT id, user_id, peer, kind, claimed, allowed, time FROM fraud_signals "
                           "WHERE ? = 0 OR user_id = ? ORDER BY id",
                           {userId, userId});
    std::vector<FraudSignal> out;
    while (query.Next())
    {
        FraudSignal f;
        f.id = query.Int();
        f.userId = query.Int();
        f.peer = query.Text();
        f.kind = query.Text();
        f.claimed = query.Text();
        f.allowed = query.Text();
        f.time = query.Int();
        out.push_back(std::move(f));
    }
    return out;
}

// Records an event and returns how many the window holds, this one included: with since 60 seconds
// back and two earlier events in that span the answer is 3. The sweep removes events older than
// since for all keys of the kind, so calls for one kind should use the same window, or a short one
// deletes what a longer one still counts.
std::int64_t Store::CountEvent(const std::string &kind, const std::string &key, std::int64_t since, std::int64_t now)
{
    Lease c(*this);
    Transaction transaction(c);
    // Old events are dropped by one request a minute, not by every request: concurrent requests then
    // never wait on each other's deletes, and the count reads only the window anyway.
    if (SweepDue(kind, now))
    {
        c->Run("DELETE FROM rate_events WHERE kind = ? AND time < ?", {kind, since});
    }
    std::vector<SqlRows> answers =
        c->RunAll({{"INSERT INTO rate_events(kind, key, time) VALUES(?, ?, ?)", {kind, key, now}},
                   {"SELECT COUNT(*) FROM rate_events WHERE kind = ? AND key = ? AND time >= ?", {kind, key, since}}});
    const std::int64_t count = answers.back().Next() ? answers.back().Int() : 0;
    transaction.Commit();
    return count;
}

// Kept in this process's memory, so each server sweeps on its own. A kind not seen before starts
// at 0 and is due at once. After a sweep at 1000, a call at 1059 is refused and one at 1060 is
// due.
bool Store::SweepDue(const std::string &kind, std::int64_t now)
{
    std::lock_guard lock(m_mutex);
    std::int64_t &last = m_lastSweep[kind];
    if (now - last < 60)
    {
        return false;
    }
    last = now;
    return true;
}

// Counts as CountEvent does but records nothing, so a look does not add to the count.
std::int64_t Store::EventsSince(const std::string &kind, const std::string &key, std::int64_t since)
{
    Lease c(*this);
    SqlRows query =
        c->Run("SELECT COUNT(*) FROM rate_events WHERE kind = ? AND key = ? AND time >= ?", {kind, key, since});
    return query.Next() ? query.Int() : 0;
}

void Store::AddWxToken(const std::string &token, const std::string &openId, std::int64_t now)
{
    Lease c(*this);
    c->Run("INSERT INTO wx_tokens(token, openid, time) VALUES(?, ?, ?) "
           "ON CONFLICT(token) DO UPDATE SET openid = excluded.openid, time = excluded.time",
           {token, openId, now});
}

std::optional<std::string> Store::WxOpenIdForToken(const std::string &token)
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT openid FROM wx_tokens WHERE token = ?", {token});
    if (!query.Next())
    {
        return std::nullopt;
    }
    return query.Text();
}

void Store::AddReport(const std::string &kind, bool accepted, const std::string &detail, std::int64_t now)
{
    Lease c(*this);
    c->Run("INSERT INTO reports(kind, accepted, detail, time) VALUES(?, ?, ?, ?)",
           {kind, std::int64_t{accepted ? 1 : 0}, detail, now});
}

std::vector<Report> Store::Reports()
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT id, kind, accepted, detail, time FROM reports ORDER BY id");
    std::vector<Report> out;
    while (query.Next())
    {
        Report r;
        r.id = query.Int();
        r.kind = query.Text();
        r.accepted = query.Int() != 0;
        r.detail = query.Text();
        r.time = query.Int();
        out.push_back(std::move(r));
    }
    return out;
}

// Nothing means that no tags were ever stored, which differs from a stored empty text.
std::optional<std::string> Store::Tags(const std::string &gtUid)
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT tags FROM user_tags WHERE gt_uid = ?", {gtUid});
    if (!query.Next())
    {
        return std::nullopt;
    }
    return query.Text();
}

// Replaces the whole stored text; old and new tags are not merged.
void Store::SetTags(const std::string &gtUid, const std::string &tagsJson)
{
    Lease c(*this);
    c->Run("INSERT INTO user_tags(gt_uid, tags) VALUES(?, ?) ON CONFLICT(gt_uid) DO UPDATE SET tags = excluded.tags",
           {gtUid, tagsJson});
}

// Lists the accounts whose balance differs from the sum of their ledger changes; an empty result
// means all agree. LEFT JOIN keeps accounts without entries, whose sum counts as 0: one with a
// balance of 500 is reported, one with 0 is not.
std::vector<LedgerMismatch> Store::CheckLedger()
{
    Lease c(*this);
    SqlRows query = c->Run("SELECT a.user_id, a.balance_cents, COALESCE(SUM(l.delta_cents), 0) FROM accounts a "
                           "LEFT JOIN ledger l ON l.user_id = a.user_id GROUP BY a.user_id, a.balance_cents "
                           "HAVING a.balance_cents <> COALESCE(SUM(l.delta_cents), 0) ORDER BY a.user_id");
    std::vector<LedgerMismatch> out;
    while (query.Next())
    {
        LedgerMismatch m;
        m.userId = query.Int();
        m.balanceCents = query.Int();
        m.ledgerCents = query.Int();
        out.push_back(m);
    }
    return out;
}

std::int64_t Store::ClockOffset()
{
    Lease c(*this);
    // A unit remembers the first answer, so all times within a request use one offset and later
    // calls need no query. The copy is optional, so a remembered offset of 0 differs from none
    // yet.
    if (c.InUnit() && c.GetUnit()->m_clockOffset)
    {
        return *c.GetUnit()->m_clockOffset;
    }
    SqlRows query = c->Run("SELECT value FROM meta WHERE key = 'clock_offset'");
    const std::int64_t offset = query.Next() ? query.Int() : 0;
    if (c.InUnit())
    {
        c.GetUnit()->m_clockOffset = offset;
    }
    return offset;
}

void Store::SetClockOffset(std::int64_t seconds)
{
    Lease c(*this);
    if (c.InUnit())
    {
        // The unit's copy changes too; otherwise later ClockOffset calls in the same request would
        // still return the old value.
        c.GetUnit()->m_clockOffset = seconds;
    }
    c->Run(
        "INSERT INTO meta(key, value) VALUES('clock_offset', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        {seconds});
}

} // namespace devserver
