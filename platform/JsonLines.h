#pragma once

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace platform
{

/// An append-only file of JSON records, one per line, each stamped with the wall-clock time.
/// Safe to call from any thread; a line is flushed before Append returns.
class JsonLines
{
  public:
    explicit JsonLines(std::filesystem::path file);
    JsonLines(const JsonLines &) = delete;
    JsonLines &operator=(const JsonLines &) = delete;
    ~JsonLines();

    /// Writes `record` with a leading "ts" field (UTC, ISO 8601 with milliseconds). A file that
    /// cannot be written is logged once; the record is then dropped.
    void Append(const nlohmann::ordered_json &record);
    const std::filesystem::path &File() const
    {
        return m_file;
    }

  private:
    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::FILE *m_out = nullptr;
    bool m_failed = false;
};

} // namespace platform
