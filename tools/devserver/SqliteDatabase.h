#pragma once

#include "Database.h"

namespace devserver
{

/// The embedded engine: one SQLite file in WAL mode, one connection (writers queue on the file's
/// lock anyway), its statements prepared once and kept.
class SqliteDatabase : public Database
{
  public:
    explicit SqliteDatabase(std::string path);

    std::unique_ptr<SqlConnection> Connect() override;
    std::size_t MaxConnections() const override
    {
        return 1;
    }
    const std::vector<Migration> &Migrations() const override;
    const char *MigrationLock() const override
    {
        return "";
    }
    std::string Describe() const override
    {
        return m_path;
    }

  private:
    std::string m_path;
};

} // namespace devserver
