#include "data/PlayerRecord.h"

#include "core/LogUtil.h"
#include "core/Singleton.h"
#include "data/DataManager.h"
#include "data/IOperate.h"
#include "engine/Log.h"
#include "engine/StaticReset.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

namespace
{

std::optional<std::filesystem::path> &ReportFile()
{
    static std::optional<std::filesystem::path> file;
    return file;
}

[[maybe_unused]] const bool s_reset = engine::StaticReset::Register([] { ReportFile().reset(); });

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
        std::lock_guard lock(m_mutex);
        std::size_t done = 0;
        while (m_fd >= 0 && done < line.size())
        {
            const ssize_t n = ::write(m_fd, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR)
            {
                continue;
            }
            if (n <= 0)
            {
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
    m_writer = std::make_unique<engine::AtomicFileWriter>(
        file,
        [report = m_report, unsaved = m_unsaved](std::uint64_t number, bool ok)
        {
            unsaved->store(!ok);
            if (report)
            {
                report->Line("written " + std::to_string(number) + (ok ? " ok" : " failed"));
            }
        });
    Read();
    engine.AddStage(engine::Stage::Commit, [this] { Commit(); });
}

PlayerRecord::~PlayerRecord()
{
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
    IOperate &files = Singleton<IOperate>::Instance();
    const auto readFile = files.ReadFile(DataManager::kPlayerFile);
    LogUtil::D("readFile != null ", BoolText(readFile.has_value()));
    if (readFile)
    {
        LogUtil::D("readFile.Count != 0 ", BoolText(!readFile->empty()));
        if (!readFile->empty())
        {
            const std::string &res = readFile->front();
            LogUtil::D("!string.IsNullOrEmpty(res) ", BoolText(!res.empty()));
            LogUtil::D("res  ", res);
            if (!res.empty())
            {
                try
                {
                    m_info = ClassPlayerInfo::FromLine(res);
                    m_handed = m_info;
                    if (m_report)
                    {
                        m_report->Line("read " + res);
                    }
                    return;
                }
                catch (const platform::JsonMapper::Error &error)
                {
                    // Keep the damaged file for a person to look at; the player goes on with a new record.
                    const auto aside = files.SetAside(DataManager::kPlayerFile);
                    engine::Log::Error(std::string("the player file is damaged (") + error.what() + "); kept as " +
                                       aside.value_or("nothing: it could not be moved") + ", starting a new record");
                }
            }
        }
    }
    if (m_report)
    {
        m_report->Line("read new");
    }
    // A new record is on disk before anything reads the file again.
    m_info = ClassPlayerInfo{};
    Hand();
    m_writer->Flush();
}

void PlayerRecord::Commit()
{
    if (m_boardChanged)
    {
        m_boardChanged = false;
        Collecting.Raise();
    }
    if (m_changed)
    {
        m_changed = false;
        if (m_info != m_handed)
        {
            Hand();
        }
    }
}

void PlayerRecord::Hand()
{
    m_handed = m_info;
    const std::uint64_t number = m_writer->Submit([record = m_info] { return record.ToLine(); });
    if (m_report)
    {
        m_report->Line("handed " + std::to_string(number) + " " + m_info.ToLine());
    }
}

void PlayerRecord::SaveNow()
{
    m_changed = false;
    if (m_info != m_handed || *m_unsaved)
    {
        LogUtil::D("save", m_info.ToLine());
        Hand();
    }
    m_writer->Flush();
}
