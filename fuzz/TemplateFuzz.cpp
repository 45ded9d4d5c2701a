// Node templates: the file read into a template, instantiated with the engine's own components into a
// headless engine, and destroyed again. Nested templates resolve against the game's assets.
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/NodeTemplate.h"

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
    std::filesystem::path dir;
    std::filesystem::path file;
    std::unique_ptr<engine::Engine> engine;

    Harness()
    {
        dir = std::filesystem::temp_directory_path() / ("morvessa-template-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        g_dir = dir;
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(g_dir, ec);
            });
        file = dir / "fuzz.json";
        engine::Log::SetStderrEnabled(false); // a warning per odd input would drown the fuzzer
        engine::EngineOptions options;
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.dataDir = dir;
        options.logToFile = false;
        engine = std::make_unique<engine::Engine>(options);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Never destroyed: the engine's services outlive the statics they unsubscribe from at exit.
    static Harness &harness = *new Harness;
    std::ofstream(harness.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    const auto prefab = engine::NodeTemplate::LoadFile(harness.file, "Fuzz/template");
    if (prefab)
    {
        engine::Node &node = prefab->Instantiate();
        engine::Destroy(node);
        harness.engine->StepFrames(1, 0.02);
    }
    return 0;
}
