#pragma once

#include "data/ClassPlayerInfo.h"
#include "engine/AtomicFileWriter.h"
#include "engine/Engine.h"
#include "engine/Signal.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The player record in memory. It is read and parsed once, when first needed; reads answer from
/// memory; at the end of a frame that changed it (the board included) the whole record is handed to a
/// writer thread that replaces the player file atomically, the newest record first. The file is at
/// most one write behind (a kill loses the frames handed over during one write: the last one at real
/// frame rates), and it always holds one whole record.
/// Main thread only.
class PlayerRecord : public engine::EngineService
{
  public:
    explicit PlayerRecord(engine::Engine &engine);
    /// Hands a changed record to the writer and waits until it is on disk.
    ~PlayerRecord() override;

    /// The running engine's record, read on first use.
    static PlayerRecord &Get();
    /// The record once it was read, else null.
    static PlayerRecord *Find();
    /// From the next record on, also writes a line to `file` when the record is read ("read" and the
    /// line), handed to the writer ("handed", its number and the line) and on disk ("written", its
    /// number, "ok" or "failed"); nothing: no report.
    static void ReportTo(std::optional<std::filesystem::path> file);

    const ClassPlayerInfo &Info() const
    {
        return m_info;
    }
    /// The record to change; it is saved at the end of the frame.
    ClassPlayerInfo &Change()
    {
        m_changed = true;
        return m_info;
    }
    /// The board changed (a sphere landed, merged or left): at the end of the frame the board is put
    /// into the record through Collecting, then the record is saved.
    void BoardChanged()
    {
        m_boardChanged = true;
    }
    /// Raised at the end of a frame in which the board changed, before the record is handed on.
    static inline engine::Signal<void(), PlayerRecord> Collecting;

    /// Hands the record to the writer when it changed and waits until it is on disk (pause, quit).
    void SaveNow();

    /// A player file over this size is not read (the game's own is a few kilobytes).
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

  private:
    class Report;

    void Read();
    /// Takes the record from the file's lines; false when a new record starts instead.
    bool ReadRecord(const std::vector<std::string> &lines);
    /// Moves the damaged player file aside, saying why and what the game does `instead`.
    void SetAside(const std::string &why, const char *instead);
    /// The player file stays as it is: nothing of this run is written over it.
    void LeaveAlone(const std::string &what);
    void Commit();
    void Hand();

    ClassPlayerInfo m_info;
    /// The record as last handed to the writer (or read from the file).
    ClassPlayerInfo m_handed;
    bool m_changed = false;
    bool m_boardChanged = false;
    bool m_leftAlone = false;
    /// The newest write failed: the next save writes the record again even when it did not change.
    std::shared_ptr<std::atomic<bool>> m_unsaved = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Report> m_report;
    std::unique_ptr<engine::AtomicFileWriter> m_writer;
    std::uint64_t m_handOffs = 0; // records handed to m_writer
};
