/*
 * Subscribes to the engine log on construction and keeps its lines in memory for tests to query.
 * The listener, the queries and Clear take the same mutex, so lines may arrive from other threads
 * during a query.
 */
#pragma once

#include "engine/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testing_support
{

/// Collects the engine log's lines while it lives.
class LogCapture
{
  public:
    struct Line
    {
        engine::LogLevel level;
        std::string text;
    };

    LogCapture()
    {
        m_id = engine::Log::Subscribe(
            [this](engine::LogLevel level, const std::string &text)
            {
                std::lock_guard lock(m_mutex);
                m_lines.push_back({level, text});
            });
    }
    ~LogCapture()
    {
        // The listener holds `this`, so it must be gone before the members are destroyed. Copying
        // is disabled for the same reason: a copy would unsubscribe the original's id.
        engine::Log::Unsubscribe(m_id);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<std::string> Texts(engine::LogLevel level) const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const Line &line : m_lines)
        {
            if (line.level == level)
            {
                out.push_back(line.text);
            }
        }
        return out;
    }
    std::size_t Count(const std::string &text) const
    {
        std::lock_guard lock(m_mutex);
        std::size_t n = 0;
        for (const Line &line : m_lines)
        {
            // Counts whole-line matches at any level; a line that merely contains `text` does not
            // count.
            n += line.text == text ? 1 : 0;
        }
        return n;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    engine::Log::ListenerId m_id = 0;
};

} // namespace testing_support
