#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace engine
{

/// An append-only file that stays within a size: once the next text would take it past `maxBytes`, it
/// becomes "<stem>.1<ext>", an older ".1" becomes ".2", and so on up to `keep` old files; the oldest
/// goes. Writes are buffered until Flush. Not thread-safe: its owner locks.
class RotatingFile
{
  public:
    RotatingFile(std::filesystem::path file, std::uintmax_t maxBytes, int keep);
    RotatingFile(const RotatingFile &) = delete;
    RotatingFile &operator=(const RotatingFile &) = delete;
    ~RotatingFile();

    /// Appends `text`, opening the file on first use. False when the file cannot be opened or written;
    /// the next call tries again.
    bool Append(std::string_view text);
    /// Hands what was appended to the system (no fsync: a killed process keeps it). False on failure.
    bool Flush();
    void Close();

    const std::filesystem::path &File() const
    {
        return m_file;
    }
    /// The name of the `n`-th old file of `file`: "morvessa.log" → "morvessa.1.log".
    static std::filesystem::path OldFile(const std::filesystem::path &file, int n);

  private:
    bool Open();
    void Rotate();

    std::filesystem::path m_file;
    std::uintmax_t m_maxBytes;
    int m_keep;
    std::FILE *m_out = nullptr;
    std::uintmax_t m_size = 0;
};

} // namespace engine
