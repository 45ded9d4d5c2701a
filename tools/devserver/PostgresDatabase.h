#pragma once

#include "Database.h"

namespace devserver
{

/// PostgreSQL through libpq: a connection per concurrent request, statements prepared once per
/// connection, money changes under row locks (SELECT … FOR UPDATE).
class PostgresDatabase : public Database
{
  public:
    /// `uri` is libpq's "postgresql://user@host:port/db?…" form.
    explicit PostgresDatabase(std::string uri);

    std::unique_ptr<SqlConnection> Connect() override;
    std::size_t MaxConnections() const override;
    const std::vector<Migration> &Migrations() const override;
    const char *MigrationLock() const override
    {
        return "SELECT pg_advisory_xact_lock(727001)";
    }
    std::string Describe() const override;

  private:
    std::string m_uri;
    std::size_t m_maxConnections;
};

} // namespace devserver
