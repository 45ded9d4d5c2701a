/*
 * Measures the span from Begin() to End() on a wall clock and a CPU clock and appends one CSV
 * line; both calls must come from the same thread, whose own CPU time is read.
 */
#include "engine/FrameStats.h"

#include "engine/Log.h"

#include <charconv>
#include <ctime>

namespace engine
{

namespace
{

void AppendMilliseconds(std::string &line, double seconds)
{
    char buffer[32];
    // Writes 0.0166667 s as 16.667. to_chars ignores the locale, so a decimal comma cannot split
    // the column.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds * 1000.0, std::chars_format::fixed, 3);
    line.append(buffer, result.ptr);
}

} // namespace

std::unique_ptr<FrameStats> FrameStats::Open(const std::filesystem::path &file)
{
    // Truncates, so an earlier run's figures are replaced.
    std::ofstream out(file, std::ios::trunc);
    if (!out)
    {
        Log::Error("cannot write frame statistics to " + file.string());
        return nullptr;
    }
    out << "frame,wall_ms,cpu_ms,drawn\n";
    return std::unique_ptr<FrameStats>(new FrameStats(std::move(out)));
}

FrameStats::~FrameStats()
{
    m_out.flush();
}

double FrameStats::ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void FrameStats::Begin()
{
    m_wallStart = std::chrono::steady_clock::now();
    m_cpuStart = ThreadCpuSeconds();
}

void FrameStats::End(std::uint64_t frame, bool drawn)
{
    // CPU time is read first here and last in Begin(), so its span lies inside the wall span.
    const double cpu = ThreadCpuSeconds() - m_cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wallStart).count();
    std::string line = std::to_string(frame);
    line.push_back(',');
    AppendMilliseconds(line, wall);
    line.push_back(',');
    AppendMilliseconds(line, cpu);
    line.append(drawn ? ",1\n" : ",0\n");
    // Buffered: a frame's figures must not include writing them.
    m_out << line;
}

} // namespace engine
