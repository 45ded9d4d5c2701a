#include "engine/RotatingFile.h"

#include <system_error>

namespace engine
{

RotatingFile::RotatingFile(std::filesystem::path file, std::uintmax_t maxBytes, int keep)
    : m_file(std::move(file)), m_maxBytes(maxBytes), m_keep(keep)
{
}

RotatingFile::~RotatingFile()
{
    Close();
}

std::filesystem::path RotatingFile::OldFile(const std::filesystem::path &file, int n)
{
    std::filesystem::path old = file;
    old.replace_filename(file.stem().string() + "." + std::to_string(n) + file.extension().string());
    return old;
}

bool RotatingFile::Open()
{
    m_out = std::fopen(m_file.c_str(), "ab");
    if (m_out == nullptr)
    {
        return false;
    }
    // What earlier runs left counts toward the size, so the bound holds across runs.
    std::error_code ec;
    const auto size = std::filesystem::file_size(m_file, ec);
    m_size = ec ? 0 : size;
    return true;
}

void RotatingFile::Rotate()
{
    Close();
    std::error_code ec;
    if (m_keep > 0)
    {
        std::filesystem::remove(OldFile(m_file, m_keep), ec);
        for (int n = m_keep - 1; n >= 1; --n)
        {
            std::filesystem::rename(OldFile(m_file, n), OldFile(m_file, n + 1), ec);
        }
        ec.clear();
        std::filesystem::rename(m_file, OldFile(m_file, 1), ec);
    }
    if (m_keep <= 0 || ec)
    {
        // The file cannot be set aside: start it over rather than let it grow past its bound.
        if (std::FILE *truncated = std::fopen(m_file.c_str(), "wb"))
        {
            std::fclose(truncated);
        }
    }
}

bool RotatingFile::Append(std::string_view text)
{
    if (m_out == nullptr && !Open())
    {
        return false;
    }
    if (m_size > 0 && m_size + text.size() > m_maxBytes)
    {
        Rotate();
        if (!Open())
        {
            return false;
        }
    }
    m_size += text.size();
    return std::fwrite(text.data(), 1, text.size(), m_out) == text.size();
}

bool RotatingFile::Flush()
{
    if (m_out == nullptr || std::fflush(m_out) == 0)
    {
        return true;
    }
    std::clearerr(m_out); // a full disk may have room again at the next flush
    return false;
}

void RotatingFile::Close()
{
    if (m_out != nullptr)
    {
        std::fclose(m_out);
        m_out = nullptr;
    }
}

} // namespace engine
