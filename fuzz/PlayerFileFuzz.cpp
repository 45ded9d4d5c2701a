// The player file: its bytes read as the game reads them (bounded, split into lines), the first line
// taken as a record and held to the game's ranges. What comes out must be in range, written and read
// back unchanged.
#include "data/ClassPlayerInfo.h"
#include "data/IOperate.h"
#include "data/PlayerRecord.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{

std::filesystem::path g_dir;

struct Harness
{
    std::filesystem::path file;
    std::unique_ptr<engine::Engine> engine;

    Harness()
    {
        g_dir = std::filesystem::temp_directory_path() / ("morvessa-playerfile-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(g_dir);
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(g_dir, ec);
            });
        file = g_dir / "Config.txt";
        engine::Log::SetStderrEnabled(false);
        engine::EngineOptions options;
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.dataDir = g_dir;
        options.logToFile = false;
        engine = std::make_unique<engine::Engine>(options);
    }
};

bool InRange(const ClassPlayerInfo &info)
{
    if (info.level < 1 || info.exp < 0 || info.maxScore < 0 || info.score < 0 || info.levelScore < 0 ||
        info.levelScore > ClassPlayerInfo::kMaxLevelScore || info.listSphereInfo.size() > ClassPlayerInfo::kMaxSpheres)
    {
        return false;
    }
    for (const SphereInfo &sphere : info.listSphereInfo)
    {
        if (!sphere.InRange())
        {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Never destroyed: the engine's services outlive the statics they unsubscribe from at exit.
    static Harness &harness = *new Harness;
    std::ofstream(harness.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    const IOperate::Contents read = IOperate{}.ReadLines("Config.txt", PlayerRecord::kMaxFileBytes);
    if (read.result != IOperate::Contents::Result::Read || read.lines.empty() || read.lines.front().empty())
    {
        return 0;
    }
    ClassPlayerInfo info;
    try
    {
        info = ClassPlayerInfo::FromLine(read.lines.front());
    }
    catch (const base::JsonMapper::Error &)
    {
        return 0; // damaged: set aside whole
    }
    info.KeepInRange();
    if (!InRange(info))
    {
        std::abort();
    }
    // What the game plays on is what it writes, and reads back as it is.
    ClassPlayerInfo again = ClassPlayerInfo::FromLine(info.ToLine());
    if (!(again == info) || !again.KeepInRange().empty())
    {
        std::abort();
    }
    return 0;
}
