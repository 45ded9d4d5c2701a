#pragma once

#include "engine/RotatingFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace platform
{

/// An append-only file of JSON records, one per line, each stamped with the wall-clock time, rotated at
/// kFileBytes (two old files kept: "<name>.1.jsonl", "<name>.2.jsonl"). Safe to call from any thread; a
/// line is handed to the system before Append returns.
class JsonLines
{
  public:
    explicit JsonLines(std::filesystem::path file);
    JsonLines(const JsonLines &) = delete;
    JsonLines &operator=(const JsonLines &) = delete;
    ~JsonLines();

    /// Writes `record` with a leading "ts" field (UTC, ISO 8601 with milliseconds). A file that
    /// cannot be written is logged once; the record is then dropped and the next one tried again.
    void Append(nlohmann::ordered_json record);
    const std::filesystem::path &File() const
    {
        return m_out.File();
    }
    static constexpr std::uintmax_t kFileBytes = 512 * 1024;

  private:
    std::mutex m_mutex;
    engine::RotatingFile m_out;
    bool m_failing = false;
};

} // namespace platform
