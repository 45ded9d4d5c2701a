/*
 * Runs the preferences store against real SQLite files and checks what a later open reads back.
 * Most tests fill a store in an inner block, so that its destructor closes it, then open a second
 * store on the same path. The harsher tests bring in a forked child that is killed, is denied disk
 * space or holds the database lock, or they overwrite the closed file before reopening it. The
 * last two tests put the atomic file replacement through a kill and a failed write.
 */
#include "engine/Preferences.h"

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/StorageStatus.h"
#include "support/EngineTest.h"
#include "support/IntegrityCheck.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using testing_support::MakeTempDir;

// Gives each test its own directory, removed afterwards. File() merely names a path in it: the
// file appears when a store or a raw connection first opens it, and repeated calls name the same
// file, which the reopening tests rely on.
class PreferencesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = MakeTempDir("morvessa-prefs-");
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path File() const
    {
        return dir / "preferences.sqlite3";
    }
    std::filesystem::path dir;
};

TEST_F(PreferencesTest, ValuesReadBackByTypeAcrossReopen)
{
    {
        // The block closes this store before the next one opens, so the values checked below come
        // from the file and not from this object's memory.
        engine::Preferences prefs(File());
        prefs.SetString("key_name", "红包 ok");
        prefs.SetInt("key_level", -7);
        prefs.SetFloat("key_current_money", 12.34f);
        // Set and deleted within one session: the delete has to win over the earlier write once
        // the file is reopened.
        prefs.SetInt("gone", 1);
        prefs.DeleteKey("gone");
    }
    engine::Preferences prefs(File());
    EXPECT_EQ(prefs.GetString("key_name"), "红包 ok");
    EXPECT_EQ(prefs.GetInt("key_level"), -7);
    // Exact equality is fair here, because a float widened to the 8-byte real that SQLite stores
    // narrows back to the same float.
    EXPECT_EQ(prefs.GetFloat("key_current_money"), 12.34f);
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_EQ(prefs.GetInt("gone", 5), 5);
    // A value read with another type than it was written with reads as the default.
    EXPECT_EQ(prefs.GetInt("key_name", 3), 3);
    EXPECT_EQ(prefs.GetString("key_level", "d"), "d");
    EXPECT_EQ(prefs.GetFloat("key_level", 1.5f), 1.5f);
    // A write with another type replaces both type and value. The key held -7 as an int, and
    // afterwards GetInt falls back to its default of 9.
    prefs.SetString("key_level", "now text");
    EXPECT_EQ(prefs.GetString("key_level"), "now text");
    EXPECT_EQ(prefs.GetInt("key_level", 9), 9);
}

TEST_F(PreferencesTest, DeleteAllEmptiesTheStore)
{
    {
        engine::Preferences prefs(File());
        prefs.SetInt("a", 1);
        prefs.SetString("b", "x");
        prefs.DeleteAll();
        // Checked once before the close and again after a reopen, so clearing the values in memory
        // without clearing the file would not pass.
        EXPECT_FALSE(prefs.HasKey("a"));
    }
    engine::Preferences prefs(File());
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.HasKey("b"));
}

TEST_F(PreferencesTest, UsesWalJournal)
{
    {
        engine::Preferences prefs(File());
        prefs.SetInt("a", 1);
        EXPECT_TRUE(prefs.IsPersistent());
        // Looked for while the store is still open, since SQLite normally removes the log when the
        // last connection closes.
        EXPECT_TRUE(std::filesystem::exists(dir / "preferences.sqlite3-wal"));
    }
}

TEST_F(PreferencesTest, AnUnopenableFileKeepsValuesInMemory)
{
    // The parent directory does not exist and SQLite creates no directories, so the open fails.
    // The store must still take writes and answer reads.
    engine::Preferences prefs(dir / "no-such-dir" / "p.sqlite3");
    EXPECT_FALSE(prefs.IsPersistent());
    prefs.SetInt("a", 4);
    EXPECT_EQ(prefs.GetInt("a"), 4);
}

/// Runs `write` in a child process, which reports through a pipe once the call has returned and is
/// then killed with SIGKILL before it can do anything else.
template <class F> void WriteThenKill(F write)
{
    // The pipe tells the parent when `write` has returned, so the kill comes after the call and
    // not at some guessed moment during it.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        ::close(fds[0]);
        write();
        const char done = 'x';
        (void)!::write(fds[1], &done, 1);
        for (;;)
        {
            ::pause(); // wait for the kill: no destructor, no flush at exit
        }
    }
    ::close(fds[1]);
    char done = 0;
    // The parent has closed its own write end, so a child that dies inside `write` ends the pipe,
    // and this read returns 0 instead of blocking.
    ASSERT_EQ(::read(fds[0], &done, 1), 1);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fds[0]);
    // Proves that the child was ended by the signal. A child that had exited by itself could have
    // run destructors and saved data on the way out.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(PreferencesTest, AFlushedWriteSurvivesSigkillRightAfterItReturns)
{
    WriteThenKill(
        [&]
        {
            // Deliberately leaked: the process is killed holding it open.
            auto *prefs = new engine::Preferences(File());
            prefs->SetString("key_after", "kept");
            prefs->SetFloat("key_current_money", 99.5f);
            EXPECT_TRUE(prefs->Flush());
        });
    // The killed process closed nothing, so this open has to pick up the data from whatever was
    // left on disk, log included.
    engine::Preferences prefs(File());
    EXPECT_EQ(prefs.GetString("key_after"), "kept");
    EXPECT_EQ(prefs.GetFloat("key_current_money"), 99.5f);
}

TEST_F(PreferencesTest, AKillDuringCheckpointsLeavesASoundStoreWithTheLastWrite)
{
    // Enough writes that the store's thread moves the log into the database several times while they go on.
    const int writes = engine::Preferences::kCheckpointPages * 3;
    for (int round = 0; round < 3; ++round)
    {
        // The rounds share one file, so the second and third child start on a store that a killed
        // process left behind.
        WriteThenKill(
            [&]
            {
                auto *prefs = new engine::Preferences(File());
                for (int i = 1; i <= writes; ++i)
                {
                    // The count runs on across rounds. If `writes` were 300, round 1 would store
                    // 301 to 600, and the check after it would expect (1 + 1) * 300 = 600. As the
                    // number changes on each pass, a flush has something new to write even where
                    // the text repeats.
                    prefs->SetInt("key_count", round * writes + i);
                    prefs->SetString("key_text_" + std::to_string(i % 40),
                                     std::string(200, static_cast<char>('a' + round)));
                    // The flush falls on even passes, so `writes` has to be even for the last pass
                    // to end in one. An odd count would leave the final key_count without a flush
                    // before the kill.
                    if (i % 2 == 0)
                    {
                        prefs->Flush(); // a transaction each, as frames make them
                    }
                }
            });
        // Runs before the store opens the file again, so that nothing the store does on opening
        // can cover up damage left by the kill.
        EXPECT_EQ(testing_support::IntegrityCheck(File()), "ok");
        engine::Preferences prefs(File());
        EXPECT_EQ(prefs.GetInt("key_count"), (round + 1) * writes);
        // The letter changes with the round, 'a' then 'b' then 'c', so text left over from an
        // earlier round fails here.
        EXPECT_EQ(prefs.GetString("key_text_7"), std::string(200, static_cast<char>('a' + round)));
    }
}

TEST_F(PreferencesTest, AFailedWriteIsKeptReportedAndWrittenWithTheNextOne)
{
    {
        // Closed before the fork below, because an open SQLite connection must not be carried into
        // a child process.
        engine::Preferences prefs(File());
        prefs.SetInt("key_first", 1);
    }
    // In a child, whose file-size limit stands in for a full disk.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        // Going past the file-size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write call fails with an error, as it would on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        engine::Log::SetStderrEnabled(false);
        // Results leave the child as its exit status, with one bit for each check. The eight bits
        // add up to 255, the most an exit status can carry, so there is no room for a ninth. A
        // status of 66 is 64 + 2: the flush claimed success and the storage was not reported as
        // failing.
        int failures = 0;
        {
            // Opened while writing still works, so that the failures begin with the values and not
            // with the opening of the store.
            engine::Preferences prefs(File());
            // Just the soft limit drops to 0. The hard limit stays unlimited, which lets a process
            // without privileges raise the soft one again.
            const rlimit full{0, RLIM_INFINITY};
            const rlimit roomy{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &full);
            for (int i = 0; i < 50; ++i)
            {
                prefs.SetString("key_big_" + std::to_string(i), std::string(3000, 'x'));
                prefs.Commit();
            }
            failures += prefs.Flush() ? 64 : 0;
            // All fifty values must still be waiting, neither dropped after a failed try nor
            // counted twice.
            failures += prefs.UnsavedCount() == 50 ? 0 : 1;
            failures += engine::StorageStatus::IsFailing() ? 0 : 2;
            failures += engine::StorageStatus::TakeNewFailure() ? 0 : 4;
            failures += engine::StorageStatus::TakeNewFailure() ? 8 : 0; // the news comes once
            ::setrlimit(RLIMIT_FSIZE, &roomy);
            // One new write after space returns. The flush that follows must carry the fifty older
            // values along, bringing the unsaved count to 0 and ending the failing state.
            prefs.SetInt("key_after", 2);
            failures += prefs.Flush() ? 0 : 128;
            failures += prefs.UnsavedCount() == 0 ? 0 : 16;
            failures += engine::StorageStatus::IsFailing() ? 32 : 0;
        }
        ::_exit(failures);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Tells a child that crashed from one that ran to its end and reported failed checks.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bit mask of the child's failed checks";
    EXPECT_EQ(testing_support::IntegrityCheck(File()), "ok");
    engine::Preferences prefs(File());
    EXPECT_EQ(prefs.GetInt("key_first"), 1);
    EXPECT_EQ(prefs.GetInt("key_after"), 2);
    EXPECT_EQ(prefs.GetString("key_big_49"), std::string(3000, 'x'));
}

/// Another process that holds the database's write lock (BEGIN EXCLUSIVE) from its start until Release().
class LockingProcess
{
  public:
    // Returns once the child has reported, so Holding() gives a settled answer. The child opens
    // the database after the fork, which makes the connection and its lock belong to that process
    // alone.
    explicit LockingProcess(const std::filesystem::path &file)
    {
        // On failure the process id stays -1, so Holding() is false and Release() does nothing.
        if (::pipe(m_locked) != 0 || ::pipe(m_release) != 0)
        {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0)
        {
            sqlite3 *db = nullptr;
            // The store keeps its database in WAL mode, where an exclusive transaction blocks
            // other writers but lets readers through. That is why a test can still open a store
            // and read from it while this lock is held.
            const bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                            sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            const char state = ok ? 'l' : 'x';
            (void)!::write(m_locked[1], &state, 1);
            // Blocks here with the transaction open until Release() sends its byte. The rollback
            // then ends a transaction that changed nothing.
            char go = 0;
            (void)!::read(m_release[0], &go, 1);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            ::_exit(0);
        }
        char state = 0;
        // The read is skipped when the fork failed, as there is then no child to answer.
        m_holding = m_pid > 0 && ::read(m_locked[0], &state, 1) == 1 && state == 'l';
    }
    // A copy would release the same child and close the same descriptors a second time.
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;
    ~LockingProcess()
    {
        // Comes before the descriptors are closed, because Release() still writes to one of them.
        // Entries left at -1 by a constructor that returned early are skipped below.
        Release();
        for (int fd : {m_locked[0], m_locked[1], m_release[0], m_release[1]})
        {
            if (fd >= 0)
            {
                ::close(fd);
            }
        }
    }

    bool Holding() const
    {
        return m_holding;
    }

    /// Lets go of the lock and waits for the process to end.
    void Release()
    {
        if (m_pid > 0)
        {
            const char go = 'g';
            (void)!::write(m_release[1], &go, 1);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            // Makes a second call harmless: a test may release the lock itself, and the destructor
            // calls this again. Since the child has been waited for, the lock is gone by the time
            // the first call returns.
            m_pid = -1;
        }
    }

  private:
    int m_locked[2] = {-1, -1};
    int m_release[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_holding = false;
};

TEST_F(PreferencesTest, ALockHeldByAnotherProcessHoldsWritesBackAndLosesNone)
{
    {
        // Creates the database and closes it, so that the other process finds a complete file that
        // nobody else is using.
        engine::Preferences earlier(File());
        earlier.SetInt("key_before", 1);
        earlier.SetInt("key_gone", 2);
    }
    // Another process takes the database's write lock and holds it until told to let go.
    LockingProcess locker(File());
    ASSERT_TRUE(locker.Holding());
    {
        engine::Preferences prefs(File()); // reads while the lock is held
        EXPECT_EQ(prefs.GetInt("key_before"), 1);
        prefs.SetInt("key_new", 5);
        prefs.SetString("key_text", "红包");
        prefs.DeleteKey("key_gone");
        EXPECT_FALSE(prefs.Flush()) << "one try, held back by the lock";
        prefs.SetInt("key_new", 5); // unchanged: skipped, and still on its way
        // Three keys are waiting: key_new, key_text and the deletion of key_gone. A deletion
        // counts like a write, and setting key_new to 5 again adds nothing.
        EXPECT_EQ(prefs.UnsavedCount(), 3u);
        EXPECT_FALSE(engine::StorageStatus::IsFailing()) << "a lock passes; it is not a failing disk";

        locker.Release();
        // Nothing more is asked of the store: its thread tries again by itself.
        for (int i = 0; i < 500 && prefs.UnsavedCount() > 0; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(prefs.UnsavedCount(), 0u);
        engine::Preferences reader(File()); // on disk while the writer is still open
        EXPECT_EQ(reader.GetInt("key_new"), 5);
        EXPECT_EQ(reader.GetString("key_text"), "红包");
        EXPECT_FALSE(reader.HasKey("key_gone"));
    }
}

TEST_F(PreferencesTest, UnderAnotherProcessesLockAFlushWaitsForNoLockAndTheCloseNamesWhatItCouldNotWrite)
{
    {
        engine::Preferences earlier(File());
        earlier.SetInt("key_before", 1);
    }
    // Declared outside the inner block, so the lock is still held when the store's destructor runs
    // at the end of that block.
    LockingProcess locker(File());
    ASSERT_TRUE(locker.Holding());
    testing_support::LogCapture log;
    engine::Log::SetStderrEnabled(false);
    {
        engine::Preferences prefs(File());
        // Each money change flushes. Waiting for the lock, twenty of them would take at least twenty busy waits.
        constexpr int kChanges = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kChanges; ++i)
        {
            // The amount differs each time, 10 up to 29, because setting an unchanged value is
            // skipped and would leave the flush nothing new to try.
            prefs.SetFloat("key_current_money", 10.0f + static_cast<float>(i));
            EXPECT_FALSE(prefs.Flush());
        }
        const auto took = std::chrono::steady_clock::now() - start;
        // The bound is half of what twenty full waits would take. If kBusyWaitMs were 50, waiting
        // each time would cost 1000 ms, against a limit of 500 ms.
        EXPECT_LT(took, std::chrono::milliseconds(kChanges * engine::Preferences::kBusyWaitMs / 2));
        prefs.SetInt("key_composite_count", 7);
        // The close under the lock gives up after its short wait.
    }
    engine::Log::SetStderrEnabled(true);
    // Twenty changes to the money key count as one value, which with key_composite_count makes
    // two. The names come in key order, not in the order written: the money was set first but is
    // listed second. The test depends on this exact wording.
    EXPECT_EQ(log.Count("preferences: 2 value(s) could not be written before the store closed: "
                        "key_composite_count, key_current_money"),
              1u);
}

/// Runs each statement of `sql` on the database `file` (created when missing) with nothing of the store's.
void RawSql(const std::filesystem::path &file, const char *sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char *error = nullptr;
    // Execution stops at the first statement that fails. The message stays null on success, hence
    // the fallback for printing; sqlite3_free accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string Bytes(const std::filesystem::path &file)
{
    // A file that cannot be opened reads as an empty string, with no error raised.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutBytes(const std::filesystem::path &file, const std::string &bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes have been handed
    // over on return. A missing file is created, which the case of the 0-byte log uses.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::filesystem::path> SetAside(const std::filesystem::path &dir)
{
    std::vector<std::filesystem::path> aside;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
    {
        const std::string name = entry.path().filename().string();
        // A set-aside database may have its log and shared-memory files moved along with it.
        // Leaving those out makes one damaged store count as one.
        if (name.starts_with("preferences.sqlite3.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
        {
            aside.push_back(entry.path());
        }
    }
    return aside;
}

// A damaged store and its neighbours. The player's data before: a few values of each type and enough
// filler to spread over several pages, so that a cut leaves some of them readable.
TEST_F(PreferencesTest, ADamagedStoreIsSetAsideAndANewOneKeepsWhatCouldBeRead)
{
    // How many of the values written before the damage must be found after it. Some means at least
    // one but not all of them.
    enum class Kept
    {
        All,
        Some,
        None,
    };
    // `damage` receives the path of a store that has already been closed. `setAside` says whether
    // exactly one set-aside entry must appear, or none.
    struct Case
    {
        const char *what;
        std::function<void(const std::filesystem::path &)> damage;
        bool setAside;
        Kept kept;
    };
    const auto anotherDatabase = [](const std::filesystem::path &file)
    {
        // The old file goes first, so the SQL builds a new and perfectly valid database that
        // merely lacks the store's table.
        std::filesystem::remove(file);
        RawSql(file, "CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO accounts VALUES (1, 'a')");
    };
    const std::vector<Case> cases = {
        {"cut to half its size",
         [](const auto &f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2); }, true, Kept::Some},
        {"cut inside its header", [](const auto &f) { std::filesystem::resize_file(f, 60); }, true, Kept::None},
        {"random bytes",
         [](const auto &f)
         {
             // A fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 random(16);
             std::string bytes(std::filesystem::file_size(f), '\0');
             for (char &c : bytes)
             {
                 c = static_cast<char>(random());
             }
             PutBytes(f, bytes);
         },
         true, Kept::None},
        {"another program's database", anotherDatabase, true, Kept::None},
        {"a table of values with other columns",
         [](const auto &f)
         {
             std::filesystem::remove(f);
             // The table has the right name but two columns, where the store's has three. Its
             // key_level of 3 equals the value saved earlier, yet it must not be taken over.
             RawSql(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES ('key_level', 3)");
         },
         true, Kept::None},
        {"a directory in its place",
         [](const auto &f)
         {
             // Leaves a path that exists but cannot be opened as a database. With no file bytes to
             // compare, the later content check is skipped for this case.
             std::filesystem::remove(f);
             std::filesystem::create_directory(f);
         },
         true, Kept::None},
        {"an empty file", [](const auto &f) { PutBytes(f, ""); }, false, Kept::None},
        {"a 0-byte log beside it", [](const auto &f) { PutBytes(f.string() + "-wal", ""); }, false, Kept::All},
        {"the log of another database beside it",
         [&](const auto &f)
         {
             // The store's own database file is left untouched and just the log beside it is
             // foreign. Hence the store is set aside, but all its values are expected back.
             const auto other = f.parent_path() / "other.sqlite3";
             RawSql(other, "PRAGMA journal_mode=WAL; CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT);"
                           "INSERT INTO accounts VALUES (1, 'a')");
             // A copy of the log while the other database is still open, before its close moves the log in.
             sqlite3 *db = nullptr;
             sqlite3_open(other.c_str(), &db);
             // With automatic checkpoints off, the inserted row stays in the log, so there is
             // something to copy. Closing first would move it into the database and remove the
             // log.
             sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO accounts VALUES (2, 'b')", nullptr, nullptr,
                          nullptr);
             std::filesystem::copy_file(other.string() + "-wal", f.string() + "-wal");
             sqlite3_close(db);
         },
         true, Kept::All},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // The fixture makes one directory for the whole test, so each case clears it. Otherwise a
        // store set aside by an earlier case would be counted again.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::map<std::string, std::string> before;
        {
            engine::Preferences prefs(File());
            prefs.SetFloat("key_current_money", 12.5f);
            prefs.SetInt("key_level", 3);
            prefs.SetString("key_user", R"({"money":0.01,"nick":"玩家"})");
            // Values are held as text so that one map can cover the three types. The float matches
            // because to_string gives "12.500000", which is cut to its first four characters,
            // "12.5".
            before = {
                {"key_current_money", "12.5"}, {"key_level", "3"}, {"key_user", R"({"money":0.01,"nick":"玩家"})"}};
            // Adds 300 keys to the three above, so `before` holds 303. The letter follows the
            // index, for example 'b' for 27, which lets a value that turns up under a neighbouring
            // key be noticed.
            for (int i = 0; i < 300; ++i)
            {
                const std::string key = "key_filler_" + std::to_string(i);
                prefs.SetString(key, std::string(100, static_cast<char>('a' + i % 26)));
                before[key] = std::string(100, static_cast<char>('a' + i % 26));
            }
        }
        c.damage(File());
        // Recorded before the store opens again, because opening may move the damaged file away
        // and put a new one in its place.
        const bool wasFile = std::filesystem::is_regular_file(File());
        const std::string damagedBytes = wasFile ? Bytes(File()) : "";

        std::size_t kept = 0;
        {
            engine::Preferences prefs(File());
            EXPECT_TRUE(prefs.IsPersistent());
            for (const auto &[key, value] : before)
            {
                // A lost key is allowed at this point; the count is judged against the case
                // further down. A key that is present must hold its old value.
                if (!prefs.HasKey(key))
                {
                    continue;
                }
                ++kept;
                // What is kept is what was there: never another value.
                const std::string now = key == "key_current_money" ? std::to_string(prefs.GetFloat(key)).substr(0, 4)
                                        : key == "key_level"       ? std::to_string(prefs.GetInt(key))
                                                                   : prefs.GetString(key);
                EXPECT_EQ(now, value) << key;
            }
            prefs.SetInt("key_after", 7); // the new store takes writes
        }
        switch (c.kept)
        {
        case Kept::All:
            EXPECT_EQ(kept, before.size());
            break;
        case Kept::Some:
            EXPECT_GT(kept, 0u);
            EXPECT_LT(kept, before.size());
            break;
        case Kept::None:
            EXPECT_EQ(kept, 0u);
            break;
        }
        const auto aside = SetAside(dir);
        // An ASSERT and not an EXPECT, because the first element is read just below and an empty
        // list would have none.
        ASSERT_EQ(aside.size(), c.setAside ? 1u : 0u);
        if (c.setAside && wasFile)
        {
            // Comparing inside EXPECT_TRUE keeps the contents of whole files out of the failure
            // message.
            EXPECT_TRUE(Bytes(aside[0]) == damagedBytes) << "set aside as it was, for a person to look at";
        }
        // The new store is sound, holds what was kept and what came after, and is not set aside again.
        EXPECT_EQ(testing_support::IntegrityCheck(File()), "ok");
        // A third open shows that the rebuilt store counts as healthy: the same keys are there and
        // no further set-aside entry appears.
        engine::Preferences again(File());
        EXPECT_EQ(again.GetInt("key_after"), 7);
        std::size_t keptAgain = 0;
        for (const auto &entry : before)
        {
            keptAgain += again.HasKey(entry.first) ? 1 : 0;
        }
        EXPECT_EQ(keptAgain, kept);
        EXPECT_EQ(SetAside(dir).size(), aside.size());
    }
}

// Values that do not fit the type their row claims read as the default; the rest of the store stays as it is.
TEST_F(PreferencesTest, StoredValuesOfTheWrongTypeReadAsTheDefault)
{
    {
        engine::Preferences prefs(File());
        prefs.SetInt("key_level", 3);
    }
    // Columns are key, type and value, with type 0 for text, 1 for int and 2 for float. The
    // integer 1099511627776 is 2 to the power 40, too big for 32 bits, and 1e300 is far above the
    // largest float, about 3.4e38.
    RawSql(File(), "INSERT INTO prefs VALUES ('int_as_text', 1, 'abc'), ('int_too_big', 1, 1099511627776),"
                   "('int_as_real', 1, 2.5), ('float_as_text', 2, 'x'), ('float_too_big', 2, 1e300),"
                   "('text_as_int', 0, 5), ('text_as_blob', 0, x'00ff'), ('unknown_type', 9, 'v'),"
                   "('null_value', 0, NULL), ('float_as_int', 2, 4)");
    engine::Preferences prefs(File());
    EXPECT_EQ(prefs.GetInt("key_level"), 3);
    for (const char *key : {"int_as_text", "int_too_big", "int_as_real", "float_as_text", "float_too_big",
                            "text_as_int", "text_as_blob", "unknown_type", "null_value"})
    {
        // HasKey is false too, so such a row counts as absent and not merely as unreadable by one
        // getter.
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    }
    EXPECT_EQ(prefs.GetFloat("float_as_int"), 4.0f) << "an integer is a float that fits";
    // Odd rows in a well-formed table are no reason to set the whole store aside.
    EXPECT_TRUE(SetAside(dir).empty());
}

TEST_F(PreferencesTest, AnAtomicFileReplacementSurvivesSigkillRightAfterItReturns)
{
    const auto file = dir / "Config.txt";
    ASSERT_TRUE(engine::AtomicFile::Write(file, "{\"old\":1}\n"));
    // No separate flush is called, so Write itself must have put the new content in place by the
    // time it returns.
    WriteThenKill([&] { engine::AtomicFile::Write(file, "{\"new\":2}\n"); });
    // A missing file becomes an empty string here and shows up as a plain mismatch.
    EXPECT_EQ(engine::AtomicFile::Read(file).value_or(""), "{\"new\":2}\n");
    // The temporary file must not remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(engine::AtomicFile::TempPath(dir / "Config.txt")));
}

TEST_F(PreferencesTest, AFailedAtomicWriteLeavesTheOldFile)
{
    const auto file = dir / "Config.txt";
    ASSERT_TRUE(engine::AtomicFile::Write(file, "old"));
    // A directory at that path blocks the creation of a file whatever rights the test runs with,
    // which removing write permission would not do for root.
    std::filesystem::create_directory(
        engine::AtomicFile::TempPath(dir / "Config.txt")); // the temp file cannot be created
    EXPECT_FALSE(engine::AtomicFile::Write(file, "new"));
    EXPECT_EQ(engine::AtomicFile::Read(file).value_or(""), "old");
}

} // namespace
