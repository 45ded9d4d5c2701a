#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

namespace engine
{

/// Writes what each frame cost to a CSV file, one line per frame after the header
/// "frame,wall_ms,cpu_ms,drawn": the wall time from the frame's start (its event pump included) to the
/// end of its render stage, the main thread's CPU time over the same span, and 1 when the frame drew
/// (0 when nothing on screen changed, or headless). The frame loop's wait for the next frame is not in
/// either figure.
class FrameStats
{
  public:
    /// Null (with a log line) when the file cannot be written.
    static std::unique_ptr<FrameStats> Open(const std::filesystem::path &file);
    FrameStats(const FrameStats &) = delete;
    FrameStats &operator=(const FrameStats &) = delete;
    ~FrameStats();

    /// Call when a frame starts.
    void Begin();
    /// Call when it ends; writes its line.
    void End(std::uint64_t frame, bool drawn);

  private:
    explicit FrameStats(std::ofstream out) : m_out(std::move(out))
    {
    }
    static double ThreadCpuSeconds();

    std::ofstream m_out;
    std::chrono::steady_clock::time_point m_wallStart;
    double m_cpuStart = 0.0;
};

} // namespace engine
