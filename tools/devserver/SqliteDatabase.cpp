/*
 * Runs SQL against one SQLite file and holds the steps that build its schema. A connection
 * prepares each SQL text once, binds parameters by position and copies the result out as text
 * before the statement is reset, so no caller holds memory of the engine. Failures to open,
 * prepare, bind or step come out as Error, while Rollback stays silent. The migrations form an
 * ordered list that Store::Migrate runs from the recorded version on, so a new change goes at the
 * end and steps already applied stay as they are.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <unordered_map>

namespace devserver
{

namespace
{

// Owns the database handle and the statements prepared on it. It has no lock of its own, so one
// thread at a time may use it; the Store's leases see to that.
class SqliteConnection : public SqlConnection
{
  public:
    explicit SqliteConnection(const std::string &path)
    {
        // A failed open normally still yields a handle, which carries the message and has to be
        // closed; it is null only when memory ran out.
        if (sqlite3_open(path.c_str(), &m_db) != SQLITE_OK)
        {
            std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            throw Error("open " + path + ": " + message);
        }
        sqlite3_busy_timeout(m_db, 2000);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override
    {
        // sqlite3_close refuses to close a handle that still has unfinalized statements, so they
        // go first.
        for (const auto &[sql, statement] : m_statements)
        {
            sqlite3_finalize(statement);
        }
        sqlite3_close(m_db);
    }

    // Runs one statement to its end. Parameters fill the ? marks in order, counted from 1; a mark
    // without a value reads as NULL. Values come back as text, so the number 250 arrives as "250".
    SqlRows Run(const std::string &sql, const std::vector<SqlValue> &params) override
    {
        sqlite3_stmt *statement = Prepared(sql);
        // Left ready for the next use however this one ends.
        struct Reset
        {
            sqlite3_stmt *s;
            ~Reset()
            {
                // SQLite refuses to bind to a statement that was stepped and not reset, so a
                // cached one must come back reset. A reset alone keeps the old values; clearing
                // them also drops the pointers into the caller's strings. The result code of the
                // reset only repeats the error of the last step, which was thrown already.
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{statement};
        int index = 0;
        for (const SqlValue &value : params)
        {
            ++index;
            int rc = SQLITE_OK;
            if (const auto *i = std::get_if<std::int64_t>(&value))
            {
                rc = sqlite3_bind_int64(statement, index, *i);
            }
            else if (const auto *d = std::get_if<double>(&value))
            {
                rc = sqlite3_bind_double(statement, index, *d);
            }
            else
            {
                const auto &text = std::get<std::string>(value);
                // SQLITE_STATIC makes SQLite keep the pointer instead of a copy. That holds
                // because params outlives the stepping below and the bindings are cleared before
                // Run returns.
                rc = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
            if (rc != SQLITE_OK)
            {
                throw Error(std::string("bind: ") + sqlite3_errmsg(m_db));
            }
        }
        SqlRows rows;
        const int columns = sqlite3_column_count(statement);
        // A statement without results reports DONE at its first step; a query reports ROW once for
        // each row. The whole result is held in memory.
        while (true)
        {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE)
            {
                return rows;
            }
            if (rc != SQLITE_ROW)
            {
                throw Error(std::string("step: ") + sqlite3_errmsg(m_db));
            }
            auto &row = rows.Raw().emplace_back();
            for (int c = 0; c < columns; ++c)
            {
                // The text is asked for before its length, because the first call may convert the
                // value and the second then measures the converted form. SQL NULL becomes an empty
                // string, so a caller cannot tell the two apart.
                const auto *text = sqlite3_column_text(statement, c);
                row.emplace_back(text == nullptr
                                     ? std::string()
                                     : std::string(reinterpret_cast<const char *>(text),
                                                   static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
            }
        }
    }
    // Takes text that may hold several statements, but no parameters, and returns no rows. It
    // bypasses the statement cache, which suits schema changes that run once.
    void Exec(const std::string &sql) override
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
        {
            // SQLite allocated the message, so it is copied before it is freed.
            const std::string text = message != nullptr ? message : "unknown error";
            sqlite3_free(message);
            throw Error(text);
        }
    }
    void Begin() override
    {
        // IMMEDIATE: the write lock from the start, so a transaction never fails half way on it.
        Run("BEGIN IMMEDIATE", {});
    }
    void Commit() override
    {
        Run("COMMIT", {});
    }
    // The result is ignored because SQLite may have ended the transaction itself after an error
    // such as a full disk, and then there is nothing left to roll back.
    void Rollback() noexcept override
    {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void LockName(const std::string &) override
    {
        // BEGIN IMMEDIATE holds the whole file already.
    }
    // SQLite has no FOR UPDATE clause. The write lock taken by Begin already keeps others from
    // changing the row.
    const char *ForUpdate() const override
    {
        return "";
    }

  private:
    // Finds a statement by its exact SQL text and prepares it on first use; it then stays until
    // the connection closes. Values therefore belong in parameters, as each new text would add an
    // entry for good. SQLite recompiles these statements itself when the schema changes, so they
    // outlive a migration. Only the first statement of a text is prepared.
    sqlite3_stmt *Prepared(const std::string &sql)
    {
        if (const auto it = m_statements.find(sql); it != m_statements.end())
        {
            return it->second;
        }
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        {
            throw Error(std::string("prepare: ") + sqlite3_errmsg(m_db));
        }
        m_statements.emplace(sql, statement);
        return statement;
    }

    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> m_statements;
};

/// Adds a column to a table of a database from before the column (those had no schema version).
void AddColumn(SqlConnection &c, const char *table, const char *column, const char *definition)
{
    SqlRows columns = c.Run(std::string("PRAGMA table_info(") + table + ")", {});
    while (columns.Next())
    {
        // A row of table_info starts with the column's number; reading it moves on to the name.
        columns.Int();
        if (columns.Text() == column)
        {
            return;
        }
    }
    // Names cannot be bound as parameters, so they are joined into the text and must be constants.
    // SQLite adds a NOT NULL column only with a default that is not null, which is why the
    // definitions carry one.
    c.Exec(std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + definition);
}

// The position is the version: the first step leads from 0 to 1, the second from 1 to 2.
// Inserting, removing or reordering steps would make existing databases skip or repeat changes.
const std::vector<Database::Migration> kMigrations = {
    // 1: the schema as it stood before versions; IF NOT EXISTS so that such a database takes it as it is.
    [](SqlConnection &c)
    {
        c.Exec(R"(CREATE TABLE IF NOT EXISTS accounts(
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
        // These columns are added apart because CREATE TABLE IF NOT EXISTS leaves an existing
        // table as it is. This way new and old databases end with the same columns.
        AddColumn(c, "accounts", "secret_hash", "TEXT NOT NULL DEFAULT ''");
        AddColumn(c, "accounts", "videos_used", "INTEGER NOT NULL DEFAULT 0");
        AddColumn(c, "accounts", "free_red_used", "INTEGER NOT NULL DEFAULT 0");
        AddColumn(c, "accounts", "spin_chances", "INTEGER NOT NULL DEFAULT 0");
        AddColumn(c, "accounts", "spin_day", "INTEGER NOT NULL DEFAULT -1");
        AddColumn(c, "accounts", "refused_signins", "INTEGER NOT NULL DEFAULT 0");
        // Accounts without an openid all store '', so uniqueness is asked only of the others.
        c.Exec("CREATE UNIQUE INDEX IF NOT EXISTS accounts_openid ON accounts(wx_openid) WHERE wx_openid <> ''");
        c.Exec(R"(CREATE TABLE IF NOT EXISTS ledger(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            user_id INTEGER NOT NULL REFERENCES accounts(user_id),
            delta_cents INTEGER NOT NULL,
            balance_cents INTEGER NOT NULL,
            cause TEXT NOT NULL,
            time INTEGER NOT NULL))");
        c.Exec(R"(CREATE TABLE IF NOT EXISTS withdrawals(
            id INTEGER PRIMARY KEY AUTOINCREMENT,
            user_id INTEGER NOT NULL REFERENCES accounts(user_id),
            amount_cents INTEGER NOT NULL,
            day INTEGER NOT NULL,
            time INTEGER NOT NULL,
            status INTEGER NOT NULL))");
        AddColumn(c, "withdrawals", "openid", "TEXT NOT NULL DEFAULT ''");
        AddColumn(c, "withdrawals", "peer", "TEXT NOT NULL DEFAULT ''");
        // The transaction id as the key lets a video count once however often it is reported;
        // Store::AddVideo relies on this conflict.
        c.Exec(R"(CREATE TABLE IF NOT EXISTS videos(
            transaction_id TEXT PRIMARY KEY,
            user_id INTEGER NOT NULL REFERENCES accounts(user_id),
            placement TEXT NOT NULL,
            time INTEGER NOT NULL,
            day INTEGER NOT NULL))");
        c.Exec("CREATE INDEX IF NOT EXISTS videos_user_day ON videos(user_id, day)");
        c.Exec(R"(CREATE TABLE IF NOT EXISTS daily_counts(
            user_id INTEGER NOT NULL REFERENCES accounts(user_id),
            day INTEGER NOT NULL,
            red_packets INTEGER NOT NULL,
            spins INTEGER NOT NULL,
            credit_cents INTEGER NOT NULL,
            PRIMARY KEY(user_id, day)))");
        c.Exec(R"(CREATE TABLE IF NOT EXISTS fraud_signals(
            id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL, peer TEXT NOT NULL, kind TEXT NOT NULL,
            claimed TEXT NOT NULL, allowed TEXT NOT NULL, time INTEGER NOT NULL))");
        c.Exec("CREATE TABLE IF NOT EXISTS rate_events(kind TEXT NOT NULL, key TEXT NOT NULL, time INTEGER NOT NULL)");
        // The two columns compared for equality come first and the time range last, so counting a
        // window reads only its own entries.
        c.Exec("CREATE INDEX IF NOT EXISTS rate_events_key ON rate_events(kind, key, time)");
        c.Exec("CREATE TABLE IF NOT EXISTS wx_tokens(token TEXT PRIMARY KEY, openid TEXT NOT NULL, time INTEGER NOT "
               "NULL)");
        c.Exec(R"(CREATE TABLE IF NOT EXISTS reports(
            id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, accepted INTEGER NOT NULL,
            detail TEXT NOT NULL, time INTEGER NOT NULL))");
        c.Exec("CREATE TABLE IF NOT EXISTS user_tags(gt_uid TEXT PRIMARY KEY, tags TEXT NOT NULL)");
    },
    // 2: what several servers on one database need; the look-ups of every sign-in by index; the
    // ledger append-only.
    [](SqlConnection &c)
    {
        // Step 4 drops this table again, but the step still creates it so that every database
        // passes through the same versions.
        c.Exec("CREATE TABLE peer_sign_ins(peer TEXT PRIMARY KEY, user_id INTEGER NOT NULL, time INTEGER NOT NULL)");
        c.Exec("CREATE INDEX ledger_user ON ledger(user_id, id)");
        // Keeps to one withdrawal per account and day in the database itself, besides the check in
        // Store::Withdraw.
        c.Exec("CREATE UNIQUE INDEX withdrawals_user_day ON withdrawals(user_id, day)");
        c.Exec("CREATE INDEX withdrawals_openid ON withdrawals(openid, day)");
        c.Exec("CREATE INDEX withdrawals_peer ON withdrawals(peer, day)");
        // ABORT undoes the statement and reports an error, so a correction has to be a new entry.
        c.Exec("CREATE TRIGGER ledger_no_update BEFORE UPDATE ON ledger "
               "BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END");
        c.Exec("CREATE TRIGGER ledger_no_delete BEFORE DELETE ON ledger "
               "BEGIN SELECT RAISE(ABORT, 'the ledger is append-only'); END");
    },
    // 3: the reward position moved to the row a red packet is about to pay, before its credit.
    [](SqlConnection &c) { c.Exec("ALTER TABLE accounts ADD COLUMN row_opened INTEGER NOT NULL DEFAULT 0"); },
    // 4: GETs answer only with a session cookie now, so the last sign-in by address has no reader.
    [](SqlConnection &c) { c.Exec("DROP TABLE IF EXISTS peer_sign_ins"); },
    // 5: whether the device has shown it holds the secret issued to it (the accounts there are, have).
    [](SqlConnection &c) { c.Exec("ALTER TABLE accounts ADD COLUMN secret_proven INTEGER NOT NULL DEFAULT 1"); },
};

} // namespace

// Only keeps the path; the file is opened, or created, by Connect.
SqliteDatabase::SqliteDatabase(std::string path) : m_path(std::move(path))
{
}

std::unique_ptr<SqlConnection> SqliteDatabase::Connect()
{
    return std::make_unique<SqliteConnection>(m_path);
}

const std::vector<Database::Migration> &SqliteDatabase::Migrations() const
{
    return kMigrations;
}

} // namespace devserver
