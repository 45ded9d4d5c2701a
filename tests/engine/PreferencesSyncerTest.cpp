// The preference store's thread while writes keep coming (this file also runs under ThreadSanitizer).
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "support/EngineTest.h"
#include "support/IntegrityCheck.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace
{

TEST(PreferencesSyncerTest, WritesFasterThanCheckpointsKeepEveryValue)
{
    const auto dir = testing_support::MakeTempDir("morvessa-syncer-");
    const auto file = dir / "preferences.sqlite3";
    // Several times the log's checkpoint size, handed over as fast as the store takes them: the store's
    // thread writes, checkpoints and syncs while the values keep changing under it.
    const int writes = engine::Preferences::kCheckpointPages * 5;
    {
        engine::Preferences prefs(file);
        for (int i = 1; i <= writes; ++i)
        {
            prefs.SetInt("key_count", i);
            prefs.SetString("key_text_" + std::to_string(i % 50), std::to_string(i));
            EXPECT_EQ(prefs.GetInt("key_count"), i);
            prefs.Commit(); // one frame's changes
        }
        EXPECT_TRUE(prefs.Flush());
        EXPECT_EQ(prefs.UnsavedCount(), 0u);
    }
    engine::Preferences prefs(file);
    EXPECT_EQ(prefs.GetInt("key_count"), writes);
    for (int k = 0; k < 50; ++k)
    {
        const int last = writes - ((writes - k) % 50);
        EXPECT_EQ(prefs.GetString("key_text_" + std::to_string(k)), std::to_string(last)) << k;
    }
    std::filesystem::remove_all(dir);
}

TEST(PreferencesSyncerTest, FramesHandedOverWhileAnotherConnectionHoldsTheLockFoldAndLandWhenItLifts)
{
    const auto dir = testing_support::MakeTempDir("morvessa-syncer-locked-");
    const auto file = dir / "preferences.sqlite3";
    {
        engine::Preferences prefs(file);
        prefs.SetInt("key_gone", 1);
        prefs.SetInt("key_cleared", 1);
    }
    sqlite3 *locker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        engine::Preferences prefs(file);
        // Frames of changes while the store's thread keeps failing and retrying: sets, a delete, a clear of
        // everything and what came after it.
        for (int i = 1; i <= 200; ++i)
        {
            prefs.SetInt("key_count", i);
            if (i == 50)
            {
                prefs.DeleteKey("key_gone");
            }
            if (i == 100)
            {
                prefs.DeleteAll();
            }
            if (i > 100)
            {
                prefs.SetString("key_after_clear_" + std::to_string(i % 10), std::to_string(i));
            }
            prefs.Commit();
        }
        EXPECT_FALSE(prefs.Flush());
        EXPECT_GT(prefs.UnsavedCount(), 0u);
        EXPECT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_TRUE(prefs.Flush());
        EXPECT_EQ(prefs.UnsavedCount(), 0u);
    }
    sqlite3_close(locker);
    engine::Preferences prefs(file);
    EXPECT_EQ(prefs.GetInt("key_count"), 200);
    EXPECT_FALSE(prefs.HasKey("key_gone"));
    EXPECT_FALSE(prefs.HasKey("key_cleared")) << "cleared by the frame that cleared everything";
    for (int k = 0; k < 10; ++k)
    {
        EXPECT_EQ(prefs.GetString("key_after_clear_" + std::to_string(k)), std::to_string(k == 0 ? 200 : 190 + k));
    }
    std::filesystem::remove_all(dir);
}

/// A disk of a given size under the store: SQLite's own file layer, wrapped so that a write that would take the
/// files opened through it past the capacity fails with SQLITE_FULL, as the system's layer does on a full disk.
/// Registered as the default for its lifetime. Unprivileged, unlike a small filesystem mounted for the test.
class SmallDisk
{
  public:
    explicit SmallDisk(sqlite3_int64 capacity)
    {
        s_base = sqlite3_vfs_find(nullptr);
        s_capacity = capacity;
        s_vfs = *s_base;
        s_vfs.zName = "morvessa-small-disk";
        s_vfs.szOsFile = static_cast<int>(sizeof(File)) + s_base->szOsFile;
        s_vfs.pAppData = nullptr;
        s_vfs.xOpen = &Open;
        s_vfs.xDelete = &Delete;
        // Every call goes on to the real file; writes and truncations are counted on the way.
        s_methods.iVersion = 3; // the system layer's, with shared memory and memory mapping
        s_methods.xClose = &Close;
        s_methods.xWrite = &Write;
        s_methods.xTruncate = &Truncate;
        s_methods.xRead = [](sqlite3_file *x, void *p, int n, sqlite3_int64 o)
        { return Real(x)->pMethods->xRead(Real(x), p, n, o); };
        s_methods.xSync = [](sqlite3_file *x, int syncFlags) { return Real(x)->pMethods->xSync(Real(x), syncFlags); };
        s_methods.xFileSize = [](sqlite3_file *x, sqlite3_int64 *size)
        { return Real(x)->pMethods->xFileSize(Real(x), size); };
        s_methods.xLock = [](sqlite3_file *x, int level) { return Real(x)->pMethods->xLock(Real(x), level); };
        s_methods.xUnlock = [](sqlite3_file *x, int level) { return Real(x)->pMethods->xUnlock(Real(x), level); };
        s_methods.xCheckReservedLock = [](sqlite3_file *x, int *out)
        { return Real(x)->pMethods->xCheckReservedLock(Real(x), out); };
        s_methods.xFileControl = [](sqlite3_file *x, int op, void *arg)
        { return Real(x)->pMethods->xFileControl(Real(x), op, arg); };
        s_methods.xSectorSize = [](sqlite3_file *x) { return Real(x)->pMethods->xSectorSize(Real(x)); };
        s_methods.xDeviceCharacteristics = [](sqlite3_file *x)
        { return Real(x)->pMethods->xDeviceCharacteristics(Real(x)); };
        s_methods.xShmMap = [](sqlite3_file *x, int page, int size, int extend, void volatile **out)
        { return Real(x)->pMethods->xShmMap(Real(x), page, size, extend, out); };
        s_methods.xShmLock = [](sqlite3_file *x, int offset, int n, int lockFlags)
        { return Real(x)->pMethods->xShmLock(Real(x), offset, n, lockFlags); };
        s_methods.xShmBarrier = [](sqlite3_file *x) { Real(x)->pMethods->xShmBarrier(Real(x)); };
        s_methods.xShmUnmap = [](sqlite3_file *x, int remove) { return Real(x)->pMethods->xShmUnmap(Real(x), remove); };
        // No memory-mapped reads: every access goes through the calls above.
        s_methods.xFetch = [](sqlite3_file *, sqlite3_int64, int, void **out)
        {
            *out = nullptr;
            return SQLITE_OK;
        };
        s_methods.xUnfetch = [](sqlite3_file *, sqlite3_int64, void *) { return SQLITE_OK; };
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~SmallDisk()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_base, 1);
        std::lock_guard lock(s_mutex);
        s_sizes.clear();
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    static void SetCapacity(sqlite3_int64 capacity)
    {
        s_capacity = capacity;
    }
    static sqlite3_int64 Used()
    {
        std::lock_guard lock(s_mutex);
        sqlite3_int64 used = 0;
        for (const auto &[name, size] : s_sizes)
        {
            used += size;
        }
        return used;
    }
    static int Refused()
    {
        return s_refused;
    }

  private:
    struct File
    {
        const sqlite3_io_methods *methods;
        sqlite3_file *real;
        std::string *name;
    };
    static File &Of(sqlite3_file *file)
    {
        return *reinterpret_cast<File *>(file);
    }
    static sqlite3_file *Real(sqlite3_file *file)
    {
        return Of(file).real;
    }
    static int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        File &f = Of(file);
        f.methods = nullptr;
        f.real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + sizeof(File));
        const int rc = s_base->xOpen(s_base, name, f.real, flags, outFlags);
        if (rc != SQLITE_OK || f.real->pMethods == nullptr)
        {
            return rc;
        }
        f.methods = &s_methods;
        f.name = new std::string(name != nullptr ? name : "");
        sqlite3_int64 size = 0;
        f.real->pMethods->xFileSize(f.real, &size);
        std::lock_guard lock(s_mutex);
        s_sizes[*f.name] = size;
        return SQLITE_OK;
    }
    static int Delete(sqlite3_vfs *, const char *name, int syncDir)
    {
        {
            std::lock_guard lock(s_mutex);
            s_sizes.erase(name);
        }
        return s_base->xDelete(s_base, name, syncDir);
    }
    static int Close(sqlite3_file *file)
    {
        File &f = Of(file);
        const int rc = f.real->pMethods->xClose(f.real);
        delete f.name;
        f.name = nullptr;
        return rc;
    }
    static int Write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
    {
        File &f = Of(file);
        {
            std::lock_guard lock(s_mutex);
            sqlite3_int64 &size = s_sizes[*f.name];
            const sqlite3_int64 grown = std::max(size, offset + amount);
            sqlite3_int64 used = 0;
            for (const auto &[name, each] : s_sizes)
            {
                used += each;
            }
            if (used - size + grown > s_capacity)
            {
                ++s_refused;
                return SQLITE_FULL;
            }
            size = grown;
        }
        return f.real->pMethods->xWrite(f.real, data, amount, offset);
    }
    static int Truncate(sqlite3_file *file, sqlite3_int64 size)
    {
        File &f = Of(file);
        const int rc = f.real->pMethods->xTruncate(f.real, size);
        if (rc == SQLITE_OK)
        {
            std::lock_guard lock(s_mutex);
            s_sizes[*f.name] = std::min(s_sizes[*f.name], size);
        }
        return rc;
    }

    static inline sqlite3_vfs *s_base = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline sqlite3_io_methods s_methods{};
    static inline std::atomic<sqlite3_int64> s_capacity{0};
    static inline std::atomic<int> s_refused{0};
    static inline std::mutex s_mutex;
    static inline std::map<std::string, sqlite3_int64> s_sizes;
};

TEST(PreferencesSyncerTest, OnASmallDiskTheLogStaysSmallGivesItsSpaceBackAndSavingResumesByItself)
{
    const auto dir = testing_support::MakeTempDir("morvessa-syncer-");
    const auto file = dir / "preferences.sqlite3";
    // A 2 MiB disk that other files fill to within 600 KB.
    constexpr sqlite3_int64 kFree = 600 * 1024;
    SmallDisk disk(kFree);
    engine::Log::SetStderrEnabled(false);
    const auto waitSaved = [](engine::Preferences &prefs)
    {
        for (int i = 0; i < 1000 && prefs.UnsavedCount() > 0; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return prefs.UnsavedCount();
    };
    {
        engine::Preferences prefs(file);
        // Play: a handful of values a frame, each frame its own transaction. The log must not outgrow the room.
        for (int frame = 0; frame < 1500; ++frame)
        {
            prefs.SetInt("key_composite_count", frame);
            prefs.SetFloat("key_current_money", static_cast<float>(frame) / 100.0f);
            prefs.SetString("key_frame_" + std::to_string(frame % 40), std::string(100, 'a' + frame % 26));
            prefs.Flush();
        }
        EXPECT_EQ(SmallDisk::Refused(), 0) << "the log filled the disk";
        EXPECT_EQ(prefs.UnsavedCount(), 0u);

        // The disk fills to the brim: what the store holds is all it has. Play goes on; where the log would have
        // to grow, it gives its space back instead.
        SmallDisk::SetCapacity(SmallDisk::Used());
        for (int frame = 0; frame < 300; ++frame)
        {
            prefs.SetInt("key_composite_count", 10000 + frame);
            prefs.SetString("key_frame_" + std::to_string(frame % 40), std::string(100, 'A' + frame % 26));
            prefs.Flush();
        }
        EXPECT_EQ(waitSaved(prefs), 0u) << "saving stopped on a full disk";

        // No room at all: the writes wait in memory, and land once space returns, with nobody asking.
        SmallDisk::SetCapacity(0);
        prefs.SetString("key_last", "kept");
        EXPECT_FALSE(prefs.Flush());
        EXPECT_EQ(prefs.UnsavedCount(), 1u);
        SmallDisk::SetCapacity(kFree);
        EXPECT_EQ(waitSaved(prefs), 0u) << "saving did not resume by itself";
    }
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(testing_support::IntegrityCheck(file), "ok");
    engine::Preferences after(file);
    EXPECT_EQ(after.GetInt("key_composite_count"), 10299);
    EXPECT_EQ(after.GetString("key_last"), "kept");
    std::filesystem::remove_all(dir);
}

} // namespace
