/*
 * Holds the player record in memory and saves it through a writer with its own thread. The
 * constructor loads the file or starts a new record, then hooks Commit into the engine's commit
 * stage; Commit, SaveNow and the destructor pass changes to Hand, which submits a copy. m_info is
 * the live record and m_handed the last one passed on, so comparing them tells whether a write is
 * due. m_unsaved, shared with the writer's callback, remembers a failed write. Once m_leftAlone is
 * set, Hand submits nothing.
 */
#include "data/PlayerRecord.h"

#include "core/LogUtil.h"
#include "core/Singleton.h"
#include "data/DataManager.h"
#include "data/IOperate.h"
#include "engine/Log.h"
#include "engine/StorageStatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace
{

// Looked at when a PlayerRecord is constructed, so ReportTo has to be called before that; an empty
// value means no report.
std::optional<std::filesystem::path> &ReportFile()
{
    static std::optional<std::filesystem::path> file;
    return file;
}

std::string BoolText(bool value)
{
    return value ? "True" : "False";
}

} // namespace

/// The report lines; the writer's thread writes to it too.
class PlayerRecord::Report
{
  public:
    explicit Report(const std::filesystem::path &file)
        : m_fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
    {
        if (m_fd < 0)
        {
            engine::Log::Error("cannot write the record report " + file.string() + ": " + std::strerror(errno));
        }
    }
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;
    ~Report()
    {
        if (m_fd >= 0)
        {
            ::close(m_fd);
        }
    }
    void Line(std::string line)
    {
        line += '\n';
        // Held over the whole loop, so lines from the two threads do not mix even when one line
        // takes several writes.
        std::lock_guard lock(m_mutex);
        std::size_t done = 0;
        while (m_fd >= 0 && done < line.size())
        {
            const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
            // Interrupted by a signal before any byte was written: the same bytes are tried again.
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n <= 0)
            {
                // The rest of the line is given up; a failing report does not stop the game or the
                // save.
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    int m_fd;
    std::mutex m_mutex;
};

PlayerRecord::PlayerRecord(engine::Engine &engine)
{
    if (ReportFile())
    {
        m_report = std::make_shared<Report>(*ReportFile());
    }
    const std::filesystem::path file = Singleton<IOperate>::Instance().getBasePath() + "//" + DataManager::kPlayerFile;
    // The callback keeps its own copies of m_report and m_unsaved, so m_report has to be set
    // before this point.
    m_writer = std::make_unique<engine::AtomicFileWriter>(
        file,
        [report = m_report, unsaved = m_unsaved](std::uint64_t number, bool ok)
        {
            // Follows the latest finished write: a later success clears an earlier failure.
            unsaved->store(!ok);
            if (report)
            {
                // The number matches the line Hand wrote for the same record, as in "handed 3 ..."
                // and later "written 3 ok".
                report->Line("written " + std::to_string(number) + (ok ? " ok" : " failed"));
            }
        });
    // Read may hand over and flush a record itself, so the writer must exist by now. Commit is
    // added only once a record is loaded.
    Read();
    engine.AddStage(engine::Stage::Commit, [this] { Commit(); });
}

PlayerRecord::~PlayerRecord()
{
    // A last write that failed is tried once more, even if the record has not changed since.
    if (m_info != m_handed || *m_unsaved)
    {
        Hand();
    }
    m_writer.reset(); // writes what is pending
}

PlayerRecord &PlayerRecord::Get()
{
    return engine::Engine::Get().GetService<PlayerRecord>();
}

PlayerRecord *PlayerRecord::Find()
{
    return engine::Engine::Exists() ? engine::Engine::Get().FindService<PlayerRecord>() : nullptr;
}

void PlayerRecord::ReportTo(std::optional<std::filesystem::path> file)
{
    ReportFile() = std::move(file);
}

void PlayerRecord::Read()
{
    using Result = IOperate::Contents::Result;
    const IOperate::Contents read = Singleton<IOperate>::Instance().ReadLines(DataManager::kPlayerFile, kMaxFileBytes);
    LogUtil::D("readFile != null ", BoolText(read.result == Result::Read));
    switch (read.result)
    {
    case Result::Missing:
        break; // the first start
    case Result::Unreadable:
        LeaveAlone("cannot be read (" + read.why + ")");
        break;
    case Result::TooLarge:
        // Not read at all: the game's own record is a few kilobytes.
        SetAside("over " + std::to_string(kMaxFileBytes) + " bytes: " + read.why, "starting a new record");
        break;
    case Result::Read:
        if (ReadRecord(read.lines))
        {
            return;
        }
        break;
    }
    if (m_report)
    {
        m_report->Line("read new");
    }
    // A new record is on disk before anything reads the file again.
    m_info = ClassPlayerInfo{};
    // If the file was left alone, Hand returns early and the new record lives in memory only.
    Hand();
    m_writer->Flush();
}

// True means m_info holds the record to play with, corrected or not; false tells Read to start a
// new one.
bool PlayerRecord::ReadRecord(const std::vector<std::string> &lines)
{
    constexpr const char *kNewRecord = "starting a new record";
    LogUtil::D("readFile.Count != 0 ", BoolText(!lines.empty()));
    if (lines.empty())
    {
        SetAside("it is empty", kNewRecord);
        return false;
    }
    const std::string &res = lines.front();
    LogUtil::D("!string.IsNullOrEmpty(res) ", BoolText(!res.empty()));
    // A line of 20000 bytes is logged as its first 16384 followed by "... (20000 bytes)".
    constexpr std::size_t kLogged = 16 * 1024;
    LogUtil::D("res  ",
               res.size() <= kLogged ? res : res.substr(0, kLogged) + "... (" + std::to_string(res.size()) + " bytes)");
    if (res.empty())
    {
        SetAside("its first line is blank", kNewRecord);
        return false;
    }
    ClassPlayerInfo info;
    std::vector<std::string> outOfRange;
    try
    {
        info = ClassPlayerInfo::FromLine(res, &outOfRange);
    }
    catch (const base::JsonMapper::Error &error)
    {
        SetAside(error.what(), kNewRecord);
        return false;
    }
    // These values join the ones FromLine reported; a single entry is enough to have the file
    // moved aside and rewritten.
    for (std::string &value : info.KeepInRange())
    {
        outOfRange.push_back(std::move(value));
    }
    m_info = std::move(info);
    if (outOfRange.empty())
    {
        // Marks the record as already on disk, so nothing is written until it changes.
        m_handed = m_info;
        if (m_report)
        {
            m_report->Line("read " + res);
        }
        return true;
    }
    std::string what;
    for (const std::string &value : outOfRange)
    {
        what += (what.empty() ? "" : ", ") + value;
    }
    // The original must be moved before Hand writes the corrected record under the same name. If
    // the move fails, m_leftAlone keeps Hand from replacing it.
    SetAside("out of range: " + what, "playing on with the rest of it");
    if (m_report)
    {
        m_report->Line("read " + m_info.ToLine());
    }
    // The record in range is on disk before anything reads the file again.
    Hand();
    m_writer->Flush();
    return true;
}

void PlayerRecord::SetAside(const std::string &why, const char *instead)
{
    // Kept for a person to look at; the player goes on without it.
    if (const auto aside = Singleton<IOperate>::Instance().SetAside(DataManager::kPlayerFile))
    {
        engine::Log::Error("the player file is damaged (" + why + "); kept as " + *aside + ", " + instead);
    }
    else
    {
        LeaveAlone("is damaged (" + why + ") and cannot be moved aside");
    }
}

void PlayerRecord::LeaveAlone(const std::string &what)
{
    // Writing a new record would replace what could not be read or kept.
    m_leftAlone = true;
    engine::Log::Error("the player file " + Singleton<IOperate>::Instance().getBasePath() + "//" +
                       DataManager::kPlayerFile + " " + what + "; it is left as it is and this game is not saved");
    engine::StorageStatus::ReportFailure();
}

void PlayerRecord::Commit()
{
    if (m_boardChanged)
    {
        // Cleared before the raise, so a listener that marks the board again is served at the next
        // commit. Raising before the m_changed test lets changes made by listeners go out in this
        // same commit.
        m_boardChanged = false;
        Collecting.Raise();
    }
    if (m_changed)
    {
        m_changed = false;
        // A change undone before the commit, say a score raised and set back, writes nothing.
        if (m_info != m_handed)
        {
            Hand();
        }
    }
}

void PlayerRecord::Hand()
{
    // Set even when nothing will be written, so the comparisons elsewhere see this record as dealt
    // with.
    m_handed = m_info;
    if (m_leftAlone)
    {
        return;
    }
    // Reported before the writer has it: the writer may have it on disk before this thread runs again, and a
    // kill in between must not leave a record on disk that the report never named. The writer numbers its
    // hand-offs the same way, from 1.
    const std::uint64_t number = ++m_handOffs;
    if (m_report)
    {
        m_report->Line("handed " + std::to_string(number) + " " + m_info.ToLine());
    }
    // The copy is taken here and turned into text when the writer calls for it, so the game can go
    // on changing m_info meanwhile.
    m_writer->Submit([record = m_info] { return record.ToLine(); });
}

void PlayerRecord::SaveNow()
{
    // This save covers the pending change, so the next Commit need not look at it again.
    m_changed = false;
    // Unlike Commit, this also hands over an unchanged record when the latest write failed.
    if (m_info != m_handed || *m_unsaved)
    {
        LogUtil::D("save", m_info.ToLine());
        Hand();
    }
    m_writer->Flush();
}
