/*
 * Chooses the database engine from the target's prefix and reads results through a cursor: Next
 * must come before a row's first column, and each read moves one column on.
 */
#include "Database.h"

#include "PostgresDatabase.h"
#include "SqliteDatabase.h"

#include <cstdlib>

namespace devserver
{

std::unique_ptr<Database> Database::Open(const std::string &target)
{
    if (target.starts_with("postgresql://") || target.starts_with("postgres://"))
    {
        return std::make_unique<PostgresDatabase>(target);
    }
    return std::make_unique<SqliteDatabase>(target);
}

bool SqlRows::Next()
{
    // The first call stays on row 0; later calls advance.
    if (m_started)
    {
        ++m_row;
    }
    m_started = true;
    m_column = 0;
    return m_row < m_rows.size();
}

std::int64_t SqlRows::Int()
{
    return std::strtoll(m_rows.at(m_row).at(m_column++).c_str(), nullptr, 10);
}

double SqlRows::Real()
{
    return std::strtod(m_rows.at(m_row).at(m_column++).c_str(), nullptr);
}

std::string SqlRows::Text()
{
    return m_rows.at(m_row).at(m_column++);
}

} // namespace devserver
