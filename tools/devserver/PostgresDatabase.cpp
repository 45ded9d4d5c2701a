/*
 * Runs the server's SQL on PostgreSQL through libpq. PostgresDatabase hands out connections and
 * the list of schema migrations; a PostgresConnection prepares each distinct statement once, sends
 * its parameters as text and returns the rows as text. Begin only sets a flag, and the next
 * statements carry the BEGIN with them, which saves a round trip. Results from Run, RunAll, Exec
 * and Prepared pass through Take, which frees them and turns failures into Conflict or Error.
 */
#include "PostgresDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <thread>
#include <unordered_map>
#include <utility>

namespace devserver
{

namespace
{

/// "?" parameters as PostgreSQL's "$1", "$2", …; none of the statements has a "?" inside a literal.
std::string Numbered(const std::string &sql)
{
    // Numbers run from 1 in order of appearance: "a = ? AND b = ?" becomes "a = $1 AND b = $2".
    std::string out;
    int n = 0;
    for (char c : sql)
    {
        if (c == '?')
        {
            out += '$' + std::to_string(++n);
        }
        else
        {
            out += c;
        }
    }
    return out;
}

std::string AsText(const SqlValue &value)
{
    if (const auto *i = std::get_if<std::int64_t>(&value))
    {
        return std::to_string(*i);
    }
    if (const auto *d = std::get_if<double>(&value))
    {
        char buffer[64];
        // Writes the shortest decimal form that reads back as the same double, whatever the
        // locale. 64 bytes are more than that form needs, so ec is not examined.
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, end);
    }
    return std::get<std::string>(value);
}

/// Parameters as the text libpq sends.
struct Parameters
{
    explicit Parameters(const std::vector<SqlValue> &params)
    {
        texts.reserve(params.size());
        for (const SqlValue &value : params)
        {
            texts.push_back(AsText(value));
        }
        // Pointers are taken only once all the texts are in place, because a string that moves may
        // take its characters along. They point into this object, so it must outlive the libpq
        // call that uses them.
        for (const std::string &text : texts)
        {
            values.push_back(text.c_str());
        }
    }
    std::vector<std::string> texts;
    std::vector<const char *> values;
};

class PostgresConnection : public SqlConnection
{
  public:
    // Throwing from a constructor skips the destructor, so the handle is released here. The
    // message is copied first, as it belongs to the connection.
    explicit PostgresConnection(const std::string &uri) : m_conn(PQconnectdb(uri.c_str()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
        {
            const std::string message = PQerrorMessage(m_conn);
            PQfinish(m_conn);
            throw Error("connect: " + message);
        }
        // Notices (a table that already exists, …) are not the server's log lines.
        PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr);
    }
    ~PostgresConnection() override
    {
        PQfinish(m_conn);
    }

    SqlRows Run(const std::string &sql, const std::vector<SqlValue> &params) override
    {
        // With a BEGIN waiting, the statement goes through RunAll so that both travel together.
        // RunAll leaves out the BEGIN's answer, so the first element holds this statement's rows.
        if (m_beginPending)
        {
            return std::move(RunAll({{sql, params}}).front());
        }
        const std::string &name = Prepared(sql);
        const Parameters p(params);
        // The null lengths and formats mean that every parameter is text ending at its first zero
        // byte; the final 0 asks for text results.
        PGresult *result = PQexecPrepared(m_conn, name.c_str(), static_cast<int>(p.values.size()), p.values.data(),
                                          nullptr, nullptr, 0);
        return Take(result);
    }
    std::vector<SqlRows> RunAll(const std::vector<SqlStatement> &statements) override
    {
        // Prepared first: a statement new to this connection is prepared on its own, once.
        std::vector<const std::string *> names;
        // PQprepare waits for its answer and is not allowed in pipeline mode, so this loop must
        // finish first. The pointers stay good while more names are added, since an unordered_map
        // does not move its elements when it grows.
        for (const SqlStatement &s : statements)
        {
            names.push_back(&Prepared(s.sql));
        }
        // Cleared only after preparing has succeeded: if a prepare throws, the flag is still set
        // and Rollback sends nothing. From here on the BEGIN may have reached the server, so
        // Rollback sends a real ROLLBACK.
        const bool begin = std::exchange(m_beginPending, false);
        if (PQenterPipelineMode(m_conn) != 1)
        {
            throw Error(std::string("pipeline: ") + PQerrorMessage(m_conn));
        }
        bool sent = !begin || PQsendQueryParams(m_conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        for (std::size_t i = 0; sent && i < statements.size(); ++i)
        {
            // These texts may go at the end of each turn, because libpq copies them into its own
            // buffer when sending.
            const Parameters p(statements[i].params);
            sent = PQsendQueryPrepared(m_conn, names[i]->c_str(), static_cast<int>(p.values.size()), p.values.data(),
                                       nullptr, nullptr, 0) == 1;
        }
        // The sync marks the end of the batch. After a failed statement the server skips the rest
        // up to this point and then accepts commands again.
        sent = sent && PQpipelineSync(m_conn) == 1;
        // Every answer up to the pipeline's end is read, whatever happened, so that the connection leaves
        // pipeline mode clean; a lost connection ends the loop early.
        std::vector<PGresult *> results;
        while (PGresult *result = PQgetResult(m_conn))
        {
            if (PQresultStatus(result) == PGRES_PIPELINE_SYNC)
            {
                PQclear(result);
                break;
            }
            results.push_back(result);
            // Each answer ends with a null.
            PQgetResult(m_conn);
        }
        PQexitPipelineMode(m_conn);
        // A BEGIN with two statements must bring three results; the sync result is not counted.
        const std::size_t expected = statements.size() + (begin ? 1 : 0);
        if (!sent || results.size() != expected)
        {
            for (PGresult *result : results)
            {
                PQclear(result);
            }
            throw Error(std::string("pipeline: ") + PQerrorMessage(m_conn));
        }
        // Taken in order, so that the first failure is the one reported; the rest are freed.
        std::vector<SqlRows> answers;
        // Declared outside the try so that the handler knows how far the loop got.
        std::size_t next = 0;
        try
        {
            for (; next < results.size(); ++next)
            {
                SqlRows rows = Take(results[next]);
                // The first result belongs to the BEGIN when one was sent; leaving it out keeps
                // answers[i] in step with statements[i].
                if (!begin || next > 0)
                {
                    answers.push_back(std::move(rows));
                }
            }
        }
        catch (...)
        {
            // Take has already freed the result it threw on, so freeing starts with the one after
            // it.
            for (++next; next < results.size(); ++next)
            {
                PQclear(results[next]);
            }
            throw;
        }
        return answers;
    }
    // Sends the text as it stands, neither prepared nor with "?" replaced, which suits schema
    // statements that run once. A waiting BEGIN goes first, in a round trip of its own.
    void Exec(const std::string &sql) override
    {
        if (std::exchange(m_beginPending, false))
        {
            Take(PQexec(m_conn, "BEGIN"));
        }
        Take(PQexec(m_conn, sql.c_str()));
    }
    void Begin() override
    {
        // Sent with the transaction's first statements, in their round trip.
        m_beginPending = true;
    }
    void Commit() override
    {
        // If the flag is still set, no statement followed Begin and the server knows of no
        // transaction to end.
        if (std::exchange(m_beginPending, false))
        {
            return;
        }
        Run("COMMIT", {});
    }
    void Rollback() noexcept override
    {
        if (std::exchange(m_beginPending, false))
        {
            return;
        }
        // The result skips Take, which could throw out of this noexcept method; PQclear accepts a
        // null result.
        PQclear(PQexec(m_conn, "ROLLBACK"));
    }
    void LockName(const std::string &name) override
    {
        // The lock lasts until the transaction ends, so this belongs between Begin and Commit;
        // outside a transaction it would be released as soon as the statement finished. The name
        // is hashed to 64 bits, and two names with the same hash would merely wait for each other.
        Run("SELECT pg_advisory_xact_lock(hashtextextended(?, 0))", {name});
    }
    const char *ForUpdate() const override
    {
        // The leading space lets the text be appended directly to a SELECT.
        return " FOR UPDATE";
    }
    bool Broken() const override
    {
        // Reports what libpq last noticed without asking the server, so a dropped link shows only
        // after a call has failed on it.
        return PQstatus(m_conn) != CONNECTION_OK;
    }

  private:
    // Looks up the server-side name of a statement by its text with the "?" marks, preparing it on
    // first use. Entries are never removed, so the returned reference holds for the connection's
    // life.
    const std::string &Prepared(const std::string &sql)
    {
        if (const auto it = m_names.find(sql); it != m_names.end())
        {
            return it->second;
        }
        // Names run s1, s2 and so on. One is recorded only after its prepare succeeded, so a
        // failed prepare leaves its number for the next statement.
        std::string name = "s" + std::to_string(m_names.size() + 1);
        Take(PQprepare(m_conn, name.c_str(), Numbered(sql).c_str(), 0, nullptr));
        return m_names.emplace(sql, std::move(name)).first->second;
    }
    // Takes ownership of the result and frees it on success as well as on a failed status. A null
    // result has the status of a fatal error, and its message then comes from the connection.
    SqlRows Take(PGresult *result)
    {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        {
            // Message and code are copied because PQclear frees the memory they point to.
            const std::string message = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(m_conn);
            const char *state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            const std::string code = state != nullptr ? state : "";
            PQclear(result);
            // 40P01 deadlock, 40001 serialisation failure, 23505 a unique key another transaction
            // inserted meanwhile.
            if (code == "40P01" || code == "40001" || code == "23505")
            {
                throw Conflict(message);
            }
            throw Error(message);
        }
        SqlRows rows;
        const int count = PQntuples(result);
        const int columns = PQnfields(result);
        rows.Raw().reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r)
        {
            auto &row = rows.Raw().emplace_back();
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c)
            {
                // An SQL NULL arrives here as an empty string, the same as an empty text.
                row.emplace_back(PQgetvalue(result, r, c), static_cast<std::size_t>(PQgetlength(result, r, c)));
            }
        }
        PQclear(result);
        return rows;
    }

    PGconn *m_conn;
    // Kept per connection, because prepared statements exist only in the server session that made
    // them.
    std::unordered_map<std::string, std::string> m_names;
    // True from Begin until the first statement, Commit or Rollback.
    bool m_beginPending = false;
};

// The same versions as the SQLite engine, in PostgreSQL's types: 64-bit integers throughout.
const std::vector<Database::Migration> kMigrations = {
    [](SqlConnection &c)
    {
        // Amounts are whole cents. The two day columns start at -1, which keeps "no day yet" apart
        // from day 0.
        c.Exec(R"(CREATE TABLE accounts(
            user_id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
            device_id TEXT NOT NULL UNIQUE,
            session TEXT NOT NULL UNIQUE,
            balance_cents BIGINT NOT NULL DEFAULT 0,
            coin BIGINT NOT NULL DEFAULT 0,
            rv_count BIGINT NOT NULL DEFAULT 0,
            active_days BIGINT NOT NULL DEFAULT 0,
            last_active_day BIGINT NOT NULL DEFAULT -1,
            lucky BIGINT NOT NULL DEFAULT 0,
            wx_openid TEXT NOT NULL DEFAULT '',
            create_time BIGINT NOT NULL,
            login_time BIGINT NOT NULL,
            lottery_num BIGINT NOT NULL DEFAULT 0,
            all_debris_num DOUBLE PRECISION NOT NULL DEFAULT 0,
            redmerga_num BIGINT NOT NULL DEFAULT 0,
            redmergalottery_num BIGINT NOT NULL DEFAULT 0,
            show_video_num BIGINT NOT NULL DEFAULT 0,
            next_red_num BIGINT NOT NULL DEFAULT 0,
            is_one BIGINT NOT NULL DEFAULT 0,
            ali_show BIGINT NOT NULL DEFAULT 0,
            secret_hash TEXT NOT NULL DEFAULT '',
            videos_used BIGINT NOT NULL DEFAULT 0,
            free_red_used BIGINT NOT NULL DEFAULT 0,
            spin_chances BIGINT NOT NULL DEFAULT 0,
            spin_day BIGINT NOT NULL DEFAULT -1,
            refused_signins BIGINT NOT NULL DEFAULT 0))");
        // Any number of accounts may have an empty open id, but a filled one belongs to a single
        // account.
        c.Exec("CREATE UNIQUE INDEX accounts_openid ON accounts(wx_openid) WHERE wx_openid <> ''");
        c.Exec(R"(CREATE TABLE ledger(
            id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
            user_id BIGINT NOT NULL REFERENCES accounts(user_id),
            delta_cents BIGINT NOT NULL,
            balance_cents BIGINT NOT NULL,
            cause TEXT NOT NULL,
            time BIGINT NOT NULL))");
        c.Exec(R"(CREATE TABLE withdrawals(
            id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
            user_id BIGINT NOT NULL REFERENCES accounts(user_id),
            amount_cents BIGINT NOT NULL,
            day BIGINT NOT NULL,
            time BIGINT NOT NULL,
            status BIGINT NOT NULL,
            openid TEXT NOT NULL DEFAULT '',
            peer TEXT NOT NULL DEFAULT ''))");
        // The primary key lets a transaction id in once; a second plain insert fails with 23505,
        // which Take throws as Conflict.
        c.Exec(R"(CREATE TABLE videos(
            transaction_id TEXT PRIMARY KEY,
            user_id BIGINT NOT NULL REFERENCES accounts(user_id),
            placement TEXT NOT NULL,
            time BIGINT NOT NULL,
            day BIGINT NOT NULL))");
        c.Exec("CREATE INDEX videos_user_day ON videos(user_id, day)");
        c.Exec(R"(CREATE TABLE daily_counts(
            user_id BIGINT NOT NULL REFERENCES accounts(user_id),
            day BIGINT NOT NULL,
            red_packets BIGINT NOT NULL,
            spins BIGINT NOT NULL,
            credit_cents BIGINT NOT NULL,
            PRIMARY KEY(user_id, day)))");
        // Unlike the ledger, user_id has no foreign key here, so a row may name a user that
        // accounts does not hold.
        c.Exec(R"(CREATE TABLE fraud_signals(
            id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, user_id BIGINT NOT NULL, peer TEXT NOT NULL,
            kind TEXT NOT NULL, claimed TEXT NOT NULL, allowed TEXT NOT NULL, time BIGINT NOT NULL))");
        c.Exec("CREATE TABLE rate_events(kind TEXT NOT NULL, key TEXT NOT NULL, time BIGINT NOT NULL)");
        c.Exec("CREATE INDEX rate_events_key ON rate_events(kind, key, time)");
        c.Exec("CREATE TABLE wx_tokens(token TEXT PRIMARY KEY, openid TEXT NOT NULL, time BIGINT NOT NULL)");
        c.Exec(R"(CREATE TABLE reports(
            id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, kind TEXT NOT NULL, accepted BIGINT NOT NULL,
            detail TEXT NOT NULL, time BIGINT NOT NULL))");
        c.Exec("CREATE TABLE user_tags(gt_uid TEXT PRIMARY KEY, tags TEXT NOT NULL)");
    },
    [](SqlConnection &c)
    {
        c.Exec("CREATE TABLE peer_sign_ins(peer TEXT PRIMARY KEY, user_id BIGINT NOT NULL, time BIGINT NOT NULL)");
        c.Exec("CREATE INDEX ledger_user ON ledger(user_id, id)");
        // Allows one withdrawal row per user and day, whatever its status; another insert for that
        // day fails as a unique key violation.
        c.Exec("CREATE UNIQUE INDEX withdrawals_user_day ON withdrawals(user_id, day)");
        c.Exec("CREATE INDEX withdrawals_openid ON withdrawals(openid, day)");
        c.Exec("CREATE INDEX withdrawals_peer ON withdrawals(peer, day)");
        c.Exec(R"(CREATE FUNCTION ledger_append_only() RETURNS trigger LANGUAGE plpgsql AS $$
            BEGIN RAISE EXCEPTION 'the ledger is append-only'; END $$)");
        // The trigger needs the function above to exist. From then on an UPDATE or DELETE that
        // touches a ledger row fails, so a correction has to be a new row.
        c.Exec("CREATE TRIGGER ledger_no_change BEFORE UPDATE OR DELETE ON ledger "
               "FOR EACH ROW EXECUTE FUNCTION ledger_append_only()");
    },
    // 3: the reward position moved to the row a red packet is about to pay, before its credit.
    [](SqlConnection &c) { c.Exec("ALTER TABLE accounts ADD COLUMN row_opened BIGINT NOT NULL DEFAULT 0"); },
    // 4: GETs answer only with a session cookie now, so the last sign-in by address has no reader.
    [](SqlConnection &c) { c.Exec("DROP TABLE IF EXISTS peer_sign_ins"); },
    // 5: whether the device has shown it holds the secret issued to it (the accounts there are, have).
    [](SqlConnection &c) { c.Exec("ALTER TABLE accounts ADD COLUMN secret_proven BIGINT NOT NULL DEFAULT 1"); },
};

} // namespace

// hardware_concurrency may return 0 when the count is unknown, and the lower bound then gives 2;
// with 8 threads the limit is 16.
PostgresDatabase::PostgresDatabase(std::string uri)
    // Counted once: glibc reads the processor count from /sys on every call, and the pool asks often.
    : m_uri(std::move(uri)), m_maxConnections(std::max(2u, 2 * std::thread::hardware_concurrency()))
{
}

// Opens a new connection on each call, owned by the caller, and throws Error when it cannot
// connect.
std::unique_ptr<SqlConnection> PostgresDatabase::Connect()
{
    return std::make_unique<PostgresConnection>(m_uri);
}

std::size_t PostgresDatabase::MaxConnections() const
{
    // As many as the transport has workers: each request holds one connection at most.
    return m_maxConnections;
}

const std::vector<Database::Migration> &PostgresDatabase::Migrations() const
{
    return kMigrations;
}

std::string PostgresDatabase::Describe() const
{
    // The password, when the address carries one, stays out of the log.
    std::string shown = m_uri;
    const auto scheme = shown.find("://");
    const auto at = shown.find('@');
    // The search starts past "://" so that the scheme's own colon is not found. Only a colon
    // before the "@" introduces a password: user:pw@host becomes user:***@host, while in
    // user@host:5432 the colon belongs to the port and nothing changes.
    const auto colon = shown.find(':', scheme + 3);
    if (scheme != std::string::npos && at != std::string::npos && colon != std::string::npos && colon < at)
    {
        shown.replace(colon + 1, at - colon - 1, "***");
    }
    // The whole query part is cut, since libpq also accepts a password as a parameter there.
    const auto query = shown.find('?');
    return query == std::string::npos ? shown : shown.substr(0, query) + "?…";
}

} // namespace devserver
