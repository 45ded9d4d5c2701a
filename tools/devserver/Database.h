#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace devserver
{

using SqlValue = std::variant<std::int64_t, double, std::string>;

/// What a statement gave back, every value as text (NULL as ""), read row by row and column by column.
class SqlRows
{
  public:
    /// Moves to the next row; false after the last.
    bool Next();
    std::size_t Size() const
    {
        return m_rows.size();
    }
    std::int64_t Int();
    std::int32_t Int32()
    {
        return static_cast<std::int32_t>(Int());
    }
    double Real();
    std::string Text();

    std::vector<std::vector<std::string>> &Raw()
    {
        return m_rows;
    }

  private:
    std::vector<std::vector<std::string>> m_rows;
    std::size_t m_row = 0;
    std::size_t m_column = 0;
    bool m_started = false;
};

/// A statement and its parameters, for SqlConnection::RunAll.
struct SqlStatement
{
    std::string sql;
    std::vector<SqlValue> params;
};

/// One connection to the store's database. Not for two threads at once.
class SqlConnection
{
  public:
    class Error : public std::runtime_error
    {
      public:
        using std::runtime_error::runtime_error;
    };
    /// Two transactions met (a deadlock, a serialisation failure, a key inserted by the other at the
    /// same moment): the one that got it is rolled back and may run again from the start.
    class Conflict : public Error
    {
      public:
        using Error::Error;
    };

    virtual ~SqlConnection() = default;
    /// One statement, `?` marking its parameters; prepared on this connection the first time its text
    /// is seen and reused after.
    virtual SqlRows Run(const std::string &sql, const std::vector<SqlValue> &params = {}) = 0;
    /// Statements none of which needs another's answer, in order, sent together where the engine can
    /// (one round trip) and answered in order. A failure throws once all were answered.
    virtual std::vector<SqlRows> RunAll(const std::vector<SqlStatement> &statements)
    {
        std::vector<SqlRows> answers;
        for (const SqlStatement &s : statements)
        {
            answers.push_back(Run(s.sql, s.params));
        }
        return answers;
    }
    /// Text without parameters or rows, run as it is: schema changes.
    virtual void Exec(const std::string &sql) = 0;
    /// Starts a transaction that holds the locks a money change needs.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    /// Holds a lock on `name` until the transaction ends (two transactions asking for one name run one
    /// after the other), where the engine locks less than the whole database; nothing where a
    /// transaction already holds it all.
    virtual void LockName(const std::string &name) = 0;
    /// The suffix that locks the rows a SELECT reads until the transaction ends, where the engine
    /// locks rows; "" where a transaction already holds the whole database.
    virtual const char *ForUpdate() const = 0;
    /// True once the connection is lost: it is dropped rather than reused.
    virtual bool Broken() const
    {
        return false;
    }
};

/// A database engine: how to connect, and its schema as a list of steps, each run once, in order.
class Database
{
  public:
    using Migration = std::function<void(SqlConnection &)>;

    /// "postgresql://…" or "postgres://…" (libpq's URI form) opens PostgreSQL; anything else is the
    /// path of an SQLite file (":memory:" for a private one).
    static std::unique_ptr<Database> Open(const std::string &target);

    virtual ~Database() = default;
    virtual std::unique_ptr<SqlConnection> Connect() = 0;
    /// Connections worth holding at once: 1 where writers queue on one file lock anyway.
    virtual std::size_t MaxConnections() const = 0;
    /// Steps from an empty database to the current schema; step i brings version i to i + 1. Steps
    /// are only ever added at the end, and both engines have the same versions.
    virtual const std::vector<Migration> &Migrations() const = 0;
    /// Run first in the migration's transaction: keeps two servers starting at once from both migrating.
    virtual const char *MigrationLock() const = 0;
    /// The name for logs, without any password.
    virtual std::string Describe() const = 0;
};

} // namespace devserver
