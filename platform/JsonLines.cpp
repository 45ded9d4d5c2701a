/*
 * Writes each record as one JSON line with a UTC stamp in front, building the text before taking
 * the lock so that threads wait for the write alone.
 */
#include "platform/JsonLines.h"

#include "engine/Log.h"
#include "platform/JsonMapper.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace platform
{

namespace
{

// The seconds go through strftime and the milliseconds are added by hand: 5042 ms after the epoch
// gives "1970-01-01T00:00:05.042Z".
std::string UtcStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

} // namespace

JsonLines::JsonLines(std::filesystem::path file) : m_out(std::move(file), kFileBytes, 2)
{
}

JsonLines::~JsonLines() = default;

void JsonLines::Append(const nlohmann::ordered_json &record)
{
    nlohmann::ordered_json line;
    // Set first because ordered_json keeps insertion order. A "ts" in the record replaces the
    // value but not the place.
    line["ts"] = UtcStamp();
    for (const auto &[key, value] : record.items())
    {
        line[key] = value;
    }
    // Invalid UTF-8 from a caller becomes U+FFFD rather than an exception in the reporter; numbers
    // in shortest form.
    const std::string text = JsonMapper::Dump(line) + "\n";

    std::lock_guard lock(m_mutex);
    const bool ok = m_out.Append(text) && m_out.Flush();
    // Logs the first failure of a run; a later success rearms the message.
    if (!ok && !m_failing)
    {
        engine::Log::Error("cannot write " + m_out.File().string() + ": " + std::strerror(errno));
    }
    m_failing = !ok;
}

} // namespace platform
