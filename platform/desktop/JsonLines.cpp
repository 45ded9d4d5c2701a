#include "platform/desktop/JsonLines.h"

#include "base/JsonMapper.h"
#include "engine/Log.h"

#include <chrono>
#include <cstring>
#include <ctime>

namespace platform
{

namespace
{

std::string UtcStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The date and time to the second change once a second, not with every line.
    thread_local std::time_t stampedSecond = -1;
    thread_local char text[40];
    thread_local std::size_t n = 0;
    if (seconds != stampedSecond)
    {
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        stampedSecond = seconds;
    }
    std::string stamp(text, n);
    const int ms = static_cast<int>(millis);
    stamp += '.';
    stamp += static_cast<char>('0' + ms / 100);
    stamp += static_cast<char>('0' + ms / 10 % 10);
    stamp += static_cast<char>('0' + ms % 10);
    stamp += 'Z';
    return stamp;
}

} // namespace

JsonLines::JsonLines(std::filesystem::path file) : m_out(std::move(file), kFileBytes, 2)
{
}

JsonLines::~JsonLines() = default;

void JsonLines::Append(nlohmann::ordered_json record)
{
    nlohmann::ordered_json line;
    line["ts"] = UtcStamp();
    if (record.is_object())
    {
        // The record is ours: its fields move behind the stamp instead of being copied.
        for (auto &[key, value] : record.get_ref<nlohmann::ordered_json::object_t &>())
        {
            line[key] = std::move(value);
        }
    }
    else
    {
        for (const auto &[key, value] : record.items())
        {
            line[key] = value;
        }
    }
    // Invalid UTF-8 from a caller becomes U+FFFD rather than an exception in the reporter; numbers
    // in shortest form.
    const std::string text = base::JsonMapper::Dump(line) + "\n";

    std::lock_guard lock(m_mutex);
    const bool ok = m_out.Append(text) && m_out.Flush();
    if (!ok && !m_failing)
    {
        engine::Log::Error("cannot write " + m_out.File().string() + ": " + std::strerror(errno));
    }
    m_failing = !ok;
}

} // namespace platform
