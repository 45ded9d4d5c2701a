/*
 * Writes one file on a background thread that starts with the first Submit. Only the newest
 * contents wait: a later Submit replaces those not yet taken. The mutex guards the pending
 * contents and the counters, but is released during the write.
 */
#include "engine/AtomicFileWriter.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"

#include <system_error>
#include <utility>

namespace engine
{

AtomicFileWriter::AtomicFileWriter(std::filesystem::path file, Written written)
    : m_file(std::move(file)), m_written(std::move(written))
{
}

// Contents still pending are written before the thread ends, so destruction may block on the disk.
AtomicFileWriter::~AtomicFileWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
    {
        m_thread.join();
    }
}

std::uint64_t AtomicFileWriter::Submit(Contents contents)
{
    std::uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(contents);
        number = ++m_submitted;
        if (!m_thread.joinable())
        {
            m_thread = std::thread([this] { Run(); });
        }
    }
    m_wake.notify_one();
    return number;
}

void AtomicFileWriter::Flush()
{
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_submitted;
    m_finishedChanged.wait(lock, [&] { return m_finished >= target; });
}

void AtomicFileWriter::Run()
{
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock, [this] { return m_pending || m_stop; });
        if (!m_pending)
        {
            return; // stopped with nothing left to write
        }
        Contents contents = std::move(m_pending);
        m_pending = nullptr;
        // Covers replaced submissions too: if 2 and 3 arrive during write 1, the next write
        // finishes as 3 and also releases a Flush waiting for 2.
        const std::uint64_t number = m_submitted;
        lock.unlock();

        const std::string text = contents();
        std::error_code error;
        if (m_file.has_parent_path())
        {
            std::filesystem::create_directories(m_file.parent_path(), error);
        }
        const bool ok = !error && AtomicFile::Write(m_file, text);
        if (error)
        {
            Log::Error("cannot create " + m_file.parent_path().string() + ": " + error.message());
        }
        if (m_written)
        {
            // Runs on the writer thread before m_finished moves, so calling Flush from here would
            // wait forever.
            m_written(number, ok);
        }

        lock.lock();
        m_finished = number;
        m_finishedChanged.notify_all();
    }
}

} // namespace engine
