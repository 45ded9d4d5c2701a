#include "GameRunner.h"

#include "base/Settings.h"
#include "board/Config.h"
#include "bot/AutoPlay.h"
#include "data/PlayerRecord.h"
#include "engine/AtomicFile.h"
#include "engine/DataDirLock.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/FrameStats.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/Screen.h"
#include "engine/web/CurlLibrary.h"
#include "engine/web/WebRequests.h"
#include "platform/WebSettings.h"
#include "platform/desktop/DesktopPlatform.h"
#include "start/Game.h"

#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <system_error>

namespace
{

/// A scratch data directory for a bot game, removed when the run ends: the bot starts from a new
/// player and never plays over the player's own board.
class ScratchDir
{
  public:
    ScratchDir()
    {
        std::error_code error;
        const auto base = std::filesystem::temp_directory_path(error);
        std::random_device random;
        m_path = (error ? std::filesystem::path("/tmp") : base) / ("morvessa-autoplay-" + std::to_string(random()));
        std::filesystem::create_directories(m_path, error);
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    ~ScratchDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path &Path() const
    {
        return m_path;
    }

  private:
    std::filesystem::path m_path;
};

} // namespace

int GameRunner::Run(const AppOptions &config)
{
    const bool autoplay = config.autoplay.has_value();
    std::optional<ScratchDir> scratch;
    if (autoplay && config.dataDir.empty())
    {
        scratch.emplace();
    }
    engine::EngineOptions options;
    options.appName = kAppName;
    if (config.assetDirs.empty())
    {
        options.assetRoot = MORVESSA_ASSET_DIR;
    }
    else
    {
        options.assetRoot = config.assetDirs.front();
        options.extraAssetRoots.assign(config.assetDirs.begin() + 1, config.assetDirs.end());
    }
    options.dataDir = engine::Device::ResolveDataDir(kAppName, scratch ? scratch->Path() : config.dataDir);
    const bool screenshot = !config.screenshot.empty();
    const bool windowed = !config.headless && !screenshot;
    // Playing on without a usable data directory would save nothing and say nothing; a second game on
    // it would overwrite the first one's saves.
    std::string reason = engine::Device::PrepareDataDir(options.dataDir);
    std::optional<engine::DataDirLock> lock;
    if (reason.empty())
    {
        lock = engine::DataDirLock::Acquire(options.dataDir, reason);
    }
    if (!lock)
    {
        const std::string message = "cannot use the data directory " + options.dataDir.string() + ": " + reason +
                                    "; the game could not save there (choose another with --data-dir)";
        std::cerr << "morvessa: " << message << "\n";
        if (windowed)
        {
            if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Morvessa", message.c_str(), nullptr) != 0)
            {
                std::cerr << "morvessa: cannot show a message box: " << SDL_GetError() << "\n";
            }
        }
        return 2;
    }
    // The game plays music from its first frame: the mixer loads while the engine starts.
    engine::MixerLibrary::Prefetch();
    std::string settingsError;
    auto settings = base::Settings::Load({config.settingsFile, options.dataDir,
                                          [](const char *name) { return std::getenv(name); }, config.settingOverrides},
                                         settingsError);
    if (!settings)
    {
        std::cerr << "morvessa: " << settingsError << "\n";
        return 2;
    }
    base::Settings::Install(std::move(*settings));
    std::filesystem::path font = engine::FontLibrary::DefaultPath();
    if (!config.font.empty())
    {
        font = config.font;
    }
    else if (const char *fromEnv = std::getenv("MORVESSA_FONT"); fromEnv != nullptr && *fromEnv != '\0')
    {
        font = fromEnv;
    }
    // A picture without its text is no picture of the game.
    if (std::error_code ec;
        screenshot && (!std::filesystem::is_regular_file(font, ec) || !std::ifstream(font, std::ios::binary).good()))
    {
        std::cerr << "morvessa: cannot read the font " << font.string() << " (choose one with --font)\n";
        return 1;
    }
    if (!windowed)
    {
        engine::AudioSystem::ForceDummyDriver(true); // headless runs are silent
    }
    else if (!autoplay)
    {
        options.clock = std::make_shared<engine::SteadyClock>();
    }
    // A bot in a window keeps the virtual clock, stepped at the window's pace: it plays the game it plays headless.
    if (!config.saveReport.empty())
    {
        PlayerRecord::ReportTo(config.saveReport);
    }
    // The game's managers outlive the engine: what dies with the engine may still reach one.
    Game game;
    engine::Engine engine(options);
    engine::Log::Info("Morvessa starting; data in " + options.dataDir.string());
    // Safe while the lock is held: no other game writes here, so a temporary file is a crash's leftover.
    engine::AtomicFile::RemoveLeftovers(options.dataDir);
    const base::Settings &current = base::Settings::Current();
    for (const std::string &warning : current.Warnings())
    {
        engine::Log::Warning(warning);
    }
    if (const auto missing = current.MissingOnlineFields(); missing.empty())
    {
        engine::CurlLibrary::Prefetch(); // signing in is among the first frame's work
    }
    else
    {
        std::string fields;
        for (const std::string &field : missing)
        {
            fields += (fields.empty() ? "" : ", ") + field;
        }
        engine::Log::Warning("settings (" + current.Origin() + "): " + fields +
                             " not set; running offline, without the game server");
    }
    const std::uint32_t seed = config.seed ? *config.seed : std::random_device{}();
    platform::DesktopPlatform::Install(engine, current, {.readStdin = true, .seed = seed});
    engine.GetService<engine::WebRequests>().SetLimits(platform::WebSettings::Limits(current));

    // Headless, the renderer stays the null renderer: nothing is drawn and nothing opened.
    auto &renderer = engine.GetService<engine::Renderer>();
    renderer.SetFontPath(font);
    engine::Window *window = nullptr;
    engine::OffscreenTarget *offscreen = nullptr;
    if (screenshot)
    {
        auto target = engine::OffscreenTarget::Create(static_cast<int>(engine::Screen::kReferenceWidth),
                                                      static_cast<int>(engine::Screen::kReferenceHeight));
        if (!target)
        {
            std::cerr << "morvessa: cannot render offscreen\n";
            return 1;
        }
        offscreen = target.get();
        renderer.SetTarget(std::move(target));
    }
    else if (windowed)
    {
        // Portrait, half the reference size, so it fits a desktop screen.
        auto target = engine::Window::Open("Morvessa", 540, 960);
        if (!target)
        {
            std::cerr << "morvessa: cannot open a window (use --headless without a display)\n";
            return 1;
        }
        window = target.get();
        renderer.SetTarget(std::move(target));
    }

    if (autoplay || config.seed)
    {
        ::Config::SetRandomSeed(seed);
    }
    if (autoplay)
    {
        // The bot plays the same game on any machine: the loading scene's network check passes.
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
    }

    const std::string scene = config.scene.empty() ? kStartScene : config.scene;
    if (engine.GetResources().Instantiate(scene) == nullptr)
    {
        std::cerr << "morvessa: no scene template \"" << scene << "\" under " << options.assetRoot << "\n";
        return 1;
    }
    AutoPlay *bot = nullptr;
    if (autoplay)
    {
        bot = &engine::Node::Create("AutoPlay").AddComponent<AutoPlay>();
        bot->Configure(static_cast<int>(*config.autoplay), seed);
    }

    std::unique_ptr<engine::FrameStats> frameStats;
    if (!config.frameStats.empty())
    {
        frameStats = engine::FrameStats::Open(config.frameStats);
        if (!frameStats)
        {
            std::cerr << "morvessa: cannot write " << config.frameStats.string() << "\n";
            return 1;
        }
    }
    engine::FrameLoopOptions loop;
    loop.frames = config.frames;
    loop.stepClock = !windowed || autoplay;
    loop.stats = frameStats.get();
    engine::FrameLoop::InstallSignalHandlers();
    int exitCode = 0;
    if (screenshot)
    {
        const long frames = config.frames.value_or(1);
        loop.frames = frames;
        engine::FrameLoop::Run(engine, loop);
        if (frames == 0)
        {
            renderer.Draw();
        }
        if (!offscreen->SavePng(config.screenshot))
        {
            exitCode = 1;
        }
        else
        {
            engine::Log::Info("screenshot written to " + config.screenshot.string());
        }
    }
    else
    {
        if (windowed)
        {
            loop.framesPerSecond = 60.0;
            loop.beforeFrame = [&] { window->PumpEvents(engine); };
            loop.awaitRepliesBetweenFrames = autoplay;
        }
        engine::FrameLoop::Run(engine, loop);
    }
    engine.Quit();
    engine::Log::Info("Morvessa stopped after " + std::to_string(engine.GetTimeState().frameCount) + " frames");
    if (bot != nullptr)
    {
        std::cout << bot->Result().Line() << ", seed " << seed << (bot->Stalled() ? ", stalled" : "") << std::endl;
        // A stop asked for from outside (SIGTERM, the window closed) is an ordinary end; a stuck game is not.
        if (bot->Stalled())
        {
            exitCode = 1;
        }
        // Back to the machine's own answer for whatever runs next in this process.
        engine::Device::ForceReachability(std::nullopt);
    }
    return exitCode;
}
