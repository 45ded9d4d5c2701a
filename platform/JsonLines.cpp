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

JsonLines::JsonLines(std::filesystem::path file) : m_file(std::move(file))
{
}

JsonLines::~JsonLines()
{
    if (m_out != nullptr)
    {
        std::fclose(m_out);
    }
}

void JsonLines::Append(const nlohmann::ordered_json &record)
{
    nlohmann::ordered_json line;
    line["ts"] = UtcStamp();
    for (const auto &[key, value] : record.items())
    {
        line[key] = value;
    }
    // Invalid UTF-8 from a caller becomes U+FFFD rather than an exception in the reporter; numbers
    // in shortest form.
    const std::string text = JsonMapper::Dump(line) + "\n";

    std::lock_guard lock(m_mutex);
    if (m_out == nullptr && !m_failed)
    {
        m_out = std::fopen(m_file.c_str(), "ab");
        if (m_out == nullptr)
        {
            m_failed = true;
            engine::Log::Error("cannot open " + m_file.string() + ": " + std::strerror(errno));
        }
    }
    if (m_out == nullptr)
    {
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), m_out) != text.size() || std::fflush(m_out) != 0)
    {
        if (!m_failed)
        {
            m_failed = true;
            engine::Log::Error("cannot write " + m_file.string() + ": " + std::strerror(errno));
        }
    }
}

} // namespace platform
