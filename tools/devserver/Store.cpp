#include "Store.h"

#include <sqlite3.h>

#include <utility>

namespace devserver
{

namespace
{

/// One prepared statement; parameters are bound by position, starting at 1.
class Statement
{
  public:
    Statement(sqlite3 *db, const std::string &sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr) != SQLITE_OK)
        {
            throw Store::Error(std::string("prepare: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement()
    {
        sqlite3_finalize(m_stmt);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &Bind(std::int64_t value)
    {
        Check(sqlite3_bind_int64(m_stmt, ++m_bound, value));
        return *this;
    }
    Statement &Bind(double value)
    {
        Check(sqlite3_bind_double(m_stmt, ++m_bound, value));
        return *this;
    }
    Statement &Bind(const std::string &value)
    {
        Check(sqlite3_bind_text(m_stmt, ++m_bound, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
        return *this;
    }
    /// True while there is a row; false when done.
    bool Step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
        {
            m_column = 0;
            return true;
        }
        if (rc != SQLITE_DONE)
        {
            throw Store::Error(std::string("step: ") + sqlite3_errmsg(m_db));
        }
        return false;
    }
    void Run()
    {
        while (Step())
        {
        }
    }
    std::int64_t Int()
    {
        return sqlite3_column_int64(m_stmt, m_column++);
    }
    std::int32_t Int32()
    {
        return static_cast<std::int32_t>(Int());
    }
    double Real()
    {
        return sqlite3_column_double(m_stmt, m_column++);
    }
    std::string Text()
    {
        const auto *text = sqlite3_column_text(m_stmt, m_column);
        const int size = sqlite3_column_bytes(m_stmt, m_column++);
        return text == nullptr ? std::string() : std::string(reinterpret_cast<const char *>(text), size);
    }

  private:
    void Check(int rc)
    {
        if (rc != SQLITE_OK)
        {
            throw Store::Error(std::string("bind: ") + sqlite3_errmsg(m_db));
        }
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    int m_bound = 0;
    int m_column = 0;
};

/// BEGIN IMMEDIATE … COMMIT, rolled back when left by an exception.
class Transaction
{
  public:
    explicit Transaction(sqlite3 *db) : m_db(db)
    {
        Statement(db, "BEGIN IMMEDIATE").Run();
    }
    ~Transaction()
    {
        if (!m_done)
        {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void Commit()
    {
        Statement(m_db, "COMMIT").Run();
        m_done = true;
    }

  private:
    sqlite3 *m_db;
    bool m_done = false;
};

constexpr const char *kAccountColumns =
    "user_id, device_id, session, balance_cents, coin, rv_count, active_days, last_active_day, lucky, wx_openid, "
    "create_time, login_time, lottery_num, all_debris_num, redmerga_num, redmergalottery_num, show_video_num, "
    "next_red_num, is_one, ali_show, secret_hash, videos_used, free_red_used, spin_chances, spin_day, "
    "refused_signins, row_opened";

Account ReadAccount(Statement &row)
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
    return a;
}

} // namespace

Store::Store(const std::filesystem::path &path)
{
    if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
    {
        std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw Error("open " + path.string() + ": " + message);
    }
    sqlite3_busy_timeout(m_db, 2000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA foreign_keys=ON");
    Exec(R"(CREATE TABLE IF NOT EXISTS accounts(
        user_id INTEGER PRIMARY KEY AUTOINCREMENT,
        device_id TEXT NOT NULL UNIQUE,
        session TEXT NOT NULL UNIQUE,
        balance_cents INTEGER NOT NULL DEFAULT 0,
        coin INTEGER NOT NULL DEFAULT 0,
        rv_count INTEGER NOT NULL DEFAULT 0,
        active_days INTEGER NOT NULL DEFAULT 0,
        last_active_day INTEGER NOT NULL DEFAULT -1,
        lucky INTEGER NOT NULL DEFAULT 0,
        wx_openid TEXT NOT NULL DEFAULT '',
        create_time INTEGER NOT NULL,
        login_time INTEGER NOT NULL,
        lottery_num INTEGER NOT NULL DEFAULT 0,
        all_debris_num REAL NOT NULL DEFAULT 0,
        redmerga_num INTEGER NOT NULL DEFAULT 0,
        redmergalottery_num INTEGER NOT NULL DEFAULT 0,
        show_video_num INTEGER NOT NULL DEFAULT 0,
        next_red_num INTEGER NOT NULL DEFAULT 0,
        is_one INTEGER NOT NULL DEFAULT 0,
        ali_show INTEGER NOT NULL DEFAULT 0))");
    // Columns added later; a database from before gets them with their defaults.
    AddColumn("accounts", "secret_hash", "TEXT NOT NULL DEFAULT ''");
    AddColumn("accounts", "videos_used", "INTEGER NOT NULL DEFAULT 0");
    AddColumn("accounts", "free_red_used", "INTEGER NOT NULL DEFAULT 0");
    AddColumn("accounts", "spin_chances", "INTEGER NOT NULL DEFAULT 0");
    AddColumn("accounts", "spin_day", "INTEGER NOT NULL DEFAULT -1");
    AddColumn("accounts", "refused_signins", "INTEGER NOT NULL DEFAULT 0");
    AddColumn("accounts", "row_opened", "INTEGER NOT NULL DEFAULT 0");
    // One open id, one account.
    Exec("CREATE UNIQUE INDEX IF NOT EXISTS accounts_openid ON accounts(wx_openid) WHERE wx_openid <> ''");
    Exec(R"(CREATE TABLE IF NOT EXISTS ledger(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id INTEGER NOT NULL REFERENCES accounts(user_id),
        delta_cents INTEGER NOT NULL,
        balance_cents INTEGER NOT NULL,
        cause TEXT NOT NULL,
        time INTEGER NOT NULL))");
    Exec(R"(CREATE TABLE IF NOT EXISTS withdrawals(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id INTEGER NOT NULL REFERENCES accounts(user_id),
        amount_cents INTEGER NOT NULL,
        day INTEGER NOT NULL,
        time INTEGER NOT NULL,
        status INTEGER NOT NULL))");
    AddColumn("withdrawals", "openid", "TEXT NOT NULL DEFAULT ''");
    AddColumn("withdrawals", "peer", "TEXT NOT NULL DEFAULT ''");
    Exec(R"(CREATE TABLE IF NOT EXISTS videos(
        transaction_id TEXT PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES accounts(user_id),
        placement TEXT NOT NULL,
        time INTEGER NOT NULL,
        day INTEGER NOT NULL))");
    Exec("CREATE INDEX IF NOT EXISTS videos_user_day ON videos(user_id, day)");
    Exec(R"(CREATE TABLE IF NOT EXISTS daily_counts(
        user_id INTEGER NOT NULL REFERENCES accounts(user_id),
        day INTEGER NOT NULL,
        red_packets INTEGER NOT NULL,
        spins INTEGER NOT NULL,
        credit_cents INTEGER NOT NULL,
        PRIMARY KEY(user_id, day)))");
    Exec(R"(CREATE TABLE IF NOT EXISTS fraud_signals(
        id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, peer TEXT NOT NULL, kind TEXT NOT NULL,
        claimed TEXT NOT NULL, allowed TEXT NOT NULL, time INTEGER NOT NULL))");
    Exec("CREATE TABLE IF NOT EXISTS rate_events(kind TEXT NOT NULL, key TEXT NOT NULL, time INTEGER NOT NULL)");
    Exec("CREATE INDEX IF NOT EXISTS rate_events_key ON rate_events(kind, key, time)");
    Exec("CREATE TABLE IF NOT EXISTS wx_tokens(token TEXT PRIMARY KEY, openid TEXT NOT NULL, time INTEGER NOT NULL)");
    Exec(R"(CREATE TABLE IF NOT EXISTS reports(
        id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, accepted INTEGER NOT NULL,
        detail TEXT NOT NULL, time INTEGER NOT NULL))");
    Exec("CREATE TABLE IF NOT EXISTS user_tags(gt_uid TEXT PRIMARY KEY, tags TEXT NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
}

Store::~Store()
{
    sqlite3_close(m_db);
}

void Store::Exec(const char *sql)
{
    Statement(m_db, sql).Run();
}

void Store::AddColumn(const char *table, const char *column, const char *definition)
{
    Statement columns(m_db, std::string("PRAGMA table_info(") + table + ")");
    while (columns.Step())
    {
        columns.Int();
        if (columns.Text() == column)
        {
            return;
        }
    }
    Exec((std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + definition).c_str());
}

std::optional<Account> Store::FindWhere(const char *column, const std::variant<std::int64_t, std::string> &key)
{
    Statement query(m_db, std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + column + " = ?");
    std::visit([&query](const auto &value) { query.Bind(value); }, key);
    if (!query.Step())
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
    if (openId.empty())
    {
        return std::nullopt;
    }
    return FindWhere("wx_openid", openId);
}

std::vector<Account> Store::Accounts()
{
    Statement query(m_db, std::string("SELECT ") + kAccountColumns + " FROM accounts ORDER BY user_id");
    std::vector<Account> out;
    while (query.Step())
    {
        out.push_back(ReadAccount(query));
    }
    return out;
}

Account Store::Create(const std::string &deviceId, const std::string &session, const std::string &secretHash,
                      std::int32_t spinChances, std::int64_t now)
{
    Statement(m_db, "INSERT INTO accounts(device_id, session, create_time, login_time, secret_hash, spin_chances) "
                    "VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(deviceId)
        .Bind(session)
        .Bind(now)
        .Bind(now)
        .Bind(secretHash)
        .Bind(std::int64_t{spinChances})
        .Run();
    return *FindById(sqlite3_last_insert_rowid(m_db));
}

void Store::Save(const Account &a)
{
    SaveInTransaction(a);
}

void Store::SaveInTransaction(const Account &a)
{
    Statement(m_db, "UPDATE accounts SET session = ?, coin = ?, rv_count = ?, active_days = ?, last_active_day = ?, "
                    "lucky = ?, wx_openid = ?, login_time = ?, lottery_num = ?, all_debris_num = ?, "
                    "redmerga_num = ?, redmergalottery_num = ?, show_video_num = ?, next_red_num = ?, is_one = ?, "
                    "ali_show = ?, secret_hash = ?, videos_used = ?, free_red_used = ?, spin_chances = ?, "
                    "spin_day = ?, refused_signins = ?, row_opened = ? WHERE user_id = ?")
        .Bind(a.session)
        .Bind(std::int64_t{a.coin})
        .Bind(std::int64_t{a.rvCount})
        .Bind(std::int64_t{a.activeDays})
        .Bind(a.lastActiveDay)
        .Bind(std::int64_t{a.lucky ? 1 : 0})
        .Bind(a.wxOpenId)
        .Bind(a.loginTime)
        .Bind(a.lottery.lotteryNum)
        .Bind(a.lottery.allDebrisNum)
        .Bind(a.lottery.redmergaNum)
        .Bind(a.lottery.redmergalotteryNum)
        .Bind(a.lottery.showVideoNum)
        .Bind(std::int64_t{a.lottery.nextRedNum})
        .Bind(std::int64_t{a.lottery.isOne})
        .Bind(std::int64_t{a.lottery.aliShow})
        .Bind(a.secretHash)
        .Bind(a.videosUsed)
        .Bind(std::int64_t{a.freeRedUsed ? 1 : 0})
        .Bind(std::int64_t{a.spinChances})
        .Bind(a.spinDay)
        .Bind(a.refusedSignIns)
        .Bind(std::int64_t{a.rowOpened ? 1 : 0})
        .Bind(a.userId)
        .Run();
}

std::int64_t Store::BalanceOf(std::int64_t userId)
{
    Statement current(m_db, "SELECT balance_cents FROM accounts WHERE user_id = ?");
    current.Bind(userId);
    if (!current.Step())
    {
        throw Error("no account " + std::to_string(userId));
    }
    return current.Int();
}

void Store::ChangeBalanceInTransaction(std::int64_t userId, std::int64_t balanceCents, const std::string &cause,
                                       std::int64_t now)
{
    const std::int64_t old = BalanceOf(userId);
    if (old == balanceCents)
    {
        return;
    }
    Statement(m_db, "UPDATE accounts SET balance_cents = ? WHERE user_id = ?").Bind(balanceCents).Bind(userId).Run();
    Statement(m_db, "INSERT INTO ledger(user_id, delta_cents, balance_cents, cause, time) VALUES(?, ?, ?, ?, ?)")
        .Bind(userId)
        .Bind(balanceCents - old)
        .Bind(balanceCents)
        .Bind(cause)
        .Bind(now)
        .Run();
}

void Store::ChangeBalance(std::int64_t userId, std::int64_t balanceCents, const std::string &cause, std::int64_t now)
{
    Transaction transaction(m_db);
    ChangeBalanceInTransaction(userId, balanceCents, cause, now);
    transaction.Commit();
}

std::vector<LedgerEntry> Store::Ledger(std::int64_t userId)
{
    Statement query(m_db, "SELECT id, user_id, delta_cents, balance_cents, cause, time FROM ledger WHERE user_id = ? "
                          "ORDER BY id");
    query.Bind(userId);
    std::vector<LedgerEntry> out;
    while (query.Step())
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

void Store::Credit(const Account &account, const DailyCount &d, std::int64_t balanceCents, const std::string &cause,
                   std::int64_t now)
{
    Transaction transaction(m_db);
    SaveInTransaction(account);
    Statement(m_db, "INSERT INTO daily_counts(user_id, day, red_packets, spins, credit_cents) VALUES(?, ?, ?, ?, ?) "
                    "ON CONFLICT(user_id, day) DO UPDATE SET red_packets = excluded.red_packets, "
                    "spins = excluded.spins, credit_cents = excluded.credit_cents")
        .Bind(account.userId)
        .Bind(d.day)
        .Bind(std::int64_t{d.redPackets})
        .Bind(std::int64_t{d.spins})
        .Bind(d.creditCents)
        .Run();
    ChangeBalanceInTransaction(account.userId, balanceCents, cause, now);
    transaction.Commit();
}

DailyCount Store::Daily(std::int64_t userId, std::int64_t day)
{
    Statement query(m_db, "SELECT red_packets, spins, credit_cents FROM daily_counts WHERE user_id = ? AND day = ?");
    query.Bind(userId).Bind(day);
    DailyCount d;
    d.userId = userId;
    d.day = day;
    if (query.Step())
    {
        d.redPackets = query.Int32();
        d.spins = query.Int32();
        d.creditCents = query.Int();
    }
    return d;
}

void Store::Withdraw(std::int64_t userId, std::int64_t amountCents, std::int64_t day, const std::string &openId,
                     const std::string &peer, std::int64_t now)
{
    Transaction transaction(m_db);
    const std::int64_t balance = BalanceOf(userId);
    Statement(m_db, "INSERT INTO withdrawals(user_id, amount_cents, day, time, status, openid, peer) "
                    "VALUES(?, ?, ?, ?, 1, ?, ?)")
        .Bind(userId)
        .Bind(amountCents)
        .Bind(day)
        .Bind(now)
        .Bind(openId)
        .Bind(peer)
        .Run();
    ChangeBalanceInTransaction(userId, balance - amountCents, "withdraw", now);
    transaction.Commit();
}

std::vector<Withdrawal> Store::Withdrawals(std::int64_t userId)
{
    Statement query(m_db, "SELECT id, user_id, amount_cents, day, time, status, openid, peer FROM withdrawals "
                          "WHERE user_id = ? ORDER BY id");
    query.Bind(userId);
    std::vector<Withdrawal> out;
    while (query.Step())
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

WithdrawalSum Store::WithdrawnWhere(const char *column, const std::variant<std::int64_t, std::string> &key,
                                    std::int64_t fromDay)
{
    Statement query(m_db, std::string("SELECT COUNT(*), COALESCE(SUM(amount_cents), 0) FROM withdrawals WHERE ") +
                              column + " = ? AND day >= ?");
    std::visit([&query](const auto &value) { query.Bind(value); }, key);
    query.Bind(fromDay);
    WithdrawalSum sum;
    if (query.Step())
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

bool Store::AddVideo(const std::string &transactionId, std::int64_t userId, const std::string &placement,
                     std::int64_t time, std::int64_t day)
{
    Statement(m_db, "INSERT INTO videos(transaction_id, user_id, placement, time, day) VALUES(?, ?, ?, ?, ?) "
                    "ON CONFLICT(transaction_id) DO NOTHING")
        .Bind(transactionId)
        .Bind(userId)
        .Bind(placement)
        .Bind(time)
        .Bind(day)
        .Run();
    return sqlite3_changes(m_db) == 1;
}

std::int64_t Store::VideosConfirmed(std::int64_t userId)
{
    Statement query(m_db, "SELECT COUNT(*) FROM videos WHERE user_id = ?");
    query.Bind(userId);
    return query.Step() ? query.Int() : 0;
}

std::int64_t Store::VideosOnDay(std::int64_t userId, std::int64_t day)
{
    Statement query(m_db, "SELECT COUNT(*) FROM videos WHERE user_id = ? AND day = ?");
    query.Bind(userId).Bind(day);
    return query.Step() ? query.Int() : 0;
}

void Store::AddFraudSignal(const FraudSignal &f)
{
    Statement(m_db, "INSERT INTO fraud_signals(user_id, peer, kind, claimed, allowed, time) VALUES(?, ?, ?, ?, ?, ?)")
        .Bind(f.userId)
        .Bind(f.peer)
        .Bind(f.kind)
        .Bind(f.claimed)
        .Bind(f.allowed)
        .Bind(f.time)
        .Run();
}

std::vector<FraudSignal> Store::FraudSignals(std::int64_t userId)
{
    Statement query(m_db, "SELECT id, user_id, peer, kind, claimed, allowed, time FROM fraud_signals "
                          "WHERE ? = 0 OR user_id = ? ORDER BY id");
    query.Bind(userId).Bind(userId);
    std::vector<FraudSignal> out;
    while (query.Step())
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

std::int64_t Store::CountEvent(const std::string &kind, const std::string &key, std::int64_t since, std::int64_t now)
{
    Transaction transaction(m_db);
    Statement(m_db, "DELETE FROM rate_events WHERE kind = ? AND time < ?").Bind(kind).Bind(since).Run();
    Statement(m_db, "INSERT INTO rate_events(kind, key, time) VALUES(?, ?, ?)").Bind(kind).Bind(key).Bind(now).Run();
    const std::int64_t count = EventsSince(kind, key, since);
    transaction.Commit();
    return count;
}

std::int64_t Store::EventsSince(const std::string &kind, const std::string &key, std::int64_t since)
{
    Statement query(m_db, "SELECT COUNT(*) FROM rate_events WHERE kind = ? AND key = ? AND time >= ?");
    query.Bind(kind).Bind(key).Bind(since);
    return query.Step() ? query.Int() : 0;
}

void Store::AddWxToken(const std::string &token, const std::string &openId, std::int64_t now)
{
    Statement(m_db, "INSERT OR REPLACE INTO wx_tokens(token, openid, time) VALUES(?, ?, ?)")
        .Bind(token)
        .Bind(openId)
        .Bind(now)
        .Run();
}

std::optional<std::string> Store::WxOpenIdForToken(const std::string &token)
{
    Statement query(m_db, "SELECT openid FROM wx_tokens WHERE token = ?");
    query.Bind(token);
    if (!query.Step())
    {
        return std::nullopt;
    }
    return query.Text();
}

void Store::AddReport(const std::string &kind, bool accepted, const std::string &detail, std::int64_t now)
{
    Statement(m_db, "INSERT INTO reports(kind, accepted, detail, time) VALUES(?, ?, ?, ?)")
        .Bind(kind)
        .Bind(std::int64_t{accepted ? 1 : 0})
        .Bind(detail)
        .Bind(now)
        .Run();
}

std::vector<Report> Store::Reports()
{
    Statement query(m_db, "SELECT id, kind, accepted, detail, time FROM reports ORDER BY id");
    std::vector<Report> out;
    while (query.Step())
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

std::optional<std::string> Store::Tags(const std::string &gtUid)
{
    Statement query(m_db, "SELECT tags FROM user_tags WHERE gt_uid = ?");
    query.Bind(gtUid);
    if (!query.Step())
    {
        return std::nullopt;
    }
    return query.Text();
}

void Store::SetTags(const std::string &gtUid, const std::string &tagsJson)
{
    Statement(m_db, "INSERT OR REPLACE INTO user_tags(gt_uid, tags) VALUES(?, ?)").Bind(gtUid).Bind(tagsJson).Run();
}

std::int64_t Store::ClockOffset()
{
    Statement query(m_db, "SELECT value FROM meta WHERE key = 'clock_offset'");
    return query.Step() ? query.Int() : 0;
}

void Store::SetClockOffset(std::int64_t seconds)
{
    Statement(m_db, "INSERT OR REPLACE INTO meta(key, value) VALUES('clock_offset', ?)").Bind(seconds).Run();
}

} // namespace devserver
