#include "base/Settings.h"
#include "board/ClassSphere.h"
#include "board/Config.h"
#include "bot/AutoPlay.h"
#include "data/SphereInfo.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Resources.h"
#include "engine/StaticReset.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "platform/desktop/DesktopPlatform.h"
#include "start/Game.h"
#include "ui/PanelBase.h"
#include "ui/PanelMgr.h"

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

double ThreadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

/// The bot's headless game as `morvessa --headless --autoplay N --seed S` plays it: the start scene,
/// the desktop platform with the run's seed, a new player in a scratch data directory.
struct BotGame
{
    BotGame(int launches, std::uint32_t seed)
    {
        dataDir = std::filesystem::temp_directory_path() / ("morvessa-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dataDir);
        engine::Log::SetStderrEnabled(false);
        engine::AudioSystem::ForceDummyDriver(true);
        engine::EngineOptions options;
        options.appName = "morvessa";
        options.assetRoot = MORVESSA_ASSET_DIR;
        options.dataDir = dataDir;
        game = std::make_unique<Game>();
        eng = std::make_unique<engine::Engine>(options);
        std::string error;
        auto settings = base::Settings::Load({{}, dataDir, [](const char *) { return nullptr; }, {}}, error);
        base::Settings::Install(std::move(*settings));
        platform::DesktopPlatform::Install(*eng, base::Settings::Current(), {.readStdin = false, .seed = seed});
        Config::SetRandomSeed(seed);
        engine::Device::ForceReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        eng->GetResources().Instantiate("Start");
        bot = &engine::Node::Create("AutoPlay").AddComponent<AutoPlay>();
        bot->Configure(launches, seed);
    }
    ~BotGame()
    {
        eng->Quit();
        eng.reset();
        game.reset();
        engine::Device::ForceReachability(std::nullopt);
        engine::StaticReset::ResetAll();
        std::filesystem::remove_all(dataDir);
        engine::Log::SetStderrEnabled(true);
    }
    /// One frame; its main-thread CPU time in microseconds.
    double Frame()
    {
        const double start = ThreadCpuMicros();
        eng->StepFrames(1);
        return ThreadCpuMicros() - start;
    }
    bool Over()
    {
        return eng->IsQuitting() || bot->Done();
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Game> game;
    std::unique_ptr<engine::Engine> eng;
    AutoPlay *bot = nullptr;
};

double Percentile(std::vector<double> sorted, double p)
{
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

/// A whole headless bot game of 500 launches (seed 1); the counters are the main-thread CPU time of
/// its frames: the busiest frames are what a player feels as a stutter.
void BM_BotGameFrames(benchmark::State &state)
{
    std::vector<double> frames;
    for (auto _ : state)
    {
        BotGame game(500, 1);
        frames.clear();
        while (!game.Over())
        {
            frames.push_back(game.Frame());
        }
        state.counters["merges"] = game.bot->Result().merges;
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["p50_us"] = Percentile(frames, 0.5);
    state.counters["p99_us"] = Percentile(frames, 0.99);
    state.counters["p999_us"] = Percentile(frames, 0.999);
    state.counters["max_us"] = *std::max_element(frames.begin(), frames.end());
}
BENCHMARK(BM_BotGameFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::uintmax_t LogBytes(const std::filesystem::path &dir)
{
    std::uintmax_t bytes = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
    {
        const std::string name = entry.path().filename().string();
        if (name.find(".log") != std::string::npos || name.find(".jsonl") != std::string::npos)
        {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

/// Watches the board of a bot game frame by frame: every number a power of two, every merge keeping
/// the sum (the partner's number goes into the survivor's doubling), no two equal landed spheres left
/// touching for long.
class BoardWatch
{
  public:
    BoardWatch()
    {
        m_retry = Config::RetryEvent.Connect([this] { m_excused = 2; });
        m_panel = PanelMgr::GetInstance().PanelShowing.Connect([this](PanelName) { m_excused = 2; });
    }
    /// The first broken rule seen after this frame, or "".
    std::string Check()
    {
        std::map<const ClassSphere *, Seen> now;
        // The launch slot too: a sphere may be launched and merge within one frame.
        for (engine::Node *parent : {Config::SphereCreateParent.Get(), Config::SphereParent.Get()})
        {
            for (std::size_t i = 0; parent != nullptr && i < parent->ChildCount(); ++i)
            {
                engine::Node *child = parent->GetChild(i);
                auto *sphere = child->GetComponent<ClassSphere>();
                if (sphere != nullptr && child->ActiveSelf() && !child->IsDestroyRequested())
                {
                    const auto *body = sphere->Rigidbody();
                    now[sphere] = {engine::Ref<ClassSphere>(sphere),
                                   sphere->SphereNum(),
                                   sphere->SphereType(),
                                   child->GetAnchoredPosition(),
                                   body != nullptr && body->GetGravityScale() != 0.0f,
                                   child->GetPosition().y,
                                   sphere->Circle() != nullptr ? sphere->Circle()->GetRadius() : 0.0f};
                }
            }
        }
        std::optional<float> lineY;
        if (engine::Node *board = Config::SphereParent.Get(); board != nullptr && board->GetParent() != nullptr)
        {
            if (const engine::Node *line = board->GetParent()->Find("BorderDeath/Borde"))
            {
                lineY = line->GetPosition().y;
            }
        }
        double vanished = 0.0;
        double grown = 0.0;
        std::string gone;
        std::vector<double> maybe;
        for (const auto &[key, was] : m_seen)
        {
            const auto it = now.find(key);
            if (it == now.end() || !it->second.ref || it->second.ref.Get() != was.ref.Get())
            {
                // A special sphere's hidden number can be absorbed, or it leaves by itself; a sphere on
                // the game-over line may have merged, or the line took it; one outside the field is taken off.
                const bool outside = std::fabs(was.at.x) > SphereInfo::kFieldHalfWidth ||
                                     std::fabs(was.at.y) > SphereInfo::kFieldHalfHeight;
                if (was.ref.Get() == nullptr && (was.type != ClassSphere::Type::nomal || outside ||
                                                 (lineY && std::fabs(was.worldY - *lineY) <= was.radius + 10.0f)))
                {
                    maybe.push_back(was.num);
                }
                else if (was.ref.Get() == nullptr)
                {
                    vanished += was.num;
                    gone += " " + std::to_string(static_cast<int>(was.num)) + "@(" +
                            std::to_string(static_cast<int>(was.at.x)) + "," +
                            std::to_string(static_cast<int>(was.at.y)) + (was.landed ? ",landed)" : ",flying)");
                }
                continue;
            }
            const Seen &is = it->second;
            if (was.type == ClassSphere::Type::nomal && is.num != was.num)
            {
                grown += is.num - was.num;
            }
            else if (was.type == ClassSphere::Type::universal && is.type == ClassSphere::Type::nomal)
            {
                grown += is.num / 2.0f; // the wild card took over its partner's number and doubled it
            }
        }
        std::string broken;
        for (const auto &[key, is] : now)
        {
            if (is.type == ClassSphere::Type::nomal &&
                !(is.num >= 2.0f && std::ldexp(1.0f, static_cast<int>(std::round(std::log2(is.num)))) == is.num))
            {
                broken = "a sphere numbered " + std::to_string(is.num);
            }
        }
        if (broken.empty() && m_excused == 0 && !Explained(grown - vanished, maybe))
        {
            broken = "a frame's merges changed the board's sum: " + std::to_string(vanished) + " gone, " +
                     std::to_string(grown) + " grown; gone:" + gone;
        }
        m_excused = std::max(0, m_excused - 1);
        m_seen = std::move(now);
        if (broken.empty())
        {
            broken = StalePair();
        }
        return broken;
    }

  private:
    /// Whether `rest` is the sum of some of `maybe` (none: 0).
    static bool Explained(double rest, const std::vector<double> &maybe)
    {
        const std::size_t n = std::min<std::size_t>(maybe.size(), 12);
        for (std::size_t mask = 0; mask < (std::size_t{1} << n); ++mask)
        {
            double sum = 0.0;
            for (std::size_t i = 0; i < n; ++i)
            {
                sum += (mask >> i) & 1 ? maybe[i] : 0.0;
            }
            if (sum == rest)
            {
                return true;
            }
        }
        return false;
    }
    struct Seen
    {
        engine::Ref<ClassSphere> ref;
        float num = 0.0f;
        ClassSphere::Type type = ClassSphere::Type::nomal;
        engine::Vec2 at{};
        bool landed = false;
        /// World height and radius: a sphere that reaches the game-over line leaves with it.
        float worldY = 0.0f;
        float radius = 0.0f;
    };
    /// Equal landed spheres touching for 20 s of frames without merging.
    std::string StalePair()
    {
        constexpr int kStaleFrames = 20 * 60;
        std::map<std::pair<const ClassSphere *, const ClassSphere *>, int> touching;
        std::vector<const ClassSphere *> landed;
        for (const auto &[key, is] : m_seen)
        {
            const auto *body = key->Rigidbody();
            if (is.type == ClassSphere::Type::nomal && body != nullptr && body->GetGravityScale() != 0.0f &&
                key->Circle() != nullptr)
            {
                landed.push_back(key);
            }
        }
        for (std::size_t i = 0; i < landed.size(); ++i)
        {
            for (std::size_t j = i + 1; j < landed.size(); ++j)
            {
                const ClassSphere *a = landed[i];
                const ClassSphere *b = landed[j];
                if (a->SphereNum() != b->SphereNum())
                {
                    continue;
                }
                const engine::Vec3 d = a->GetNode().GetPosition() - b->GetNode().GetPosition();
                if (std::hypot(d.x, d.y) <= a->Circle()->GetRadius() + b->Circle()->GetRadius() + 1.0f)
                {
                    const auto key = std::make_pair(a, b);
                    const auto it = m_touching.find(key);
                    touching[key] = it != m_touching.end() ? it->second + 1 : 1;
                    if (touching[key] > kStaleFrames)
                    {
                        m_touching = std::move(touching);
                        return "two " + std::to_string(a->SphereNum()) + "s touch without merging";
                    }
                }
            }
        }
        m_touching = std::move(touching);
        return "";
    }

    std::map<const ClassSphere *, Seen> m_seen;
    std::map<std::pair<const ClassSphere *, const ClassSphere *>, int> m_touching;
    int m_excused = 2;
    engine::Connection m_retry;
    engine::Connection m_panel;
};

/// The long soak: a headless bot game of 10,000 launches (seed 1) whose board is checked after every
/// frame. Counters: resident memory after the first thousand launches and at the end, and what the
/// logs and event files in the data directory hold at the end.
void BM_BotSoak(benchmark::State &state)
{
    const int launches = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        BotGame game(launches, 1);
        BoardWatch watch;
        long residentAt1000 = 0;
        std::string broken;
        while (!game.Over() && broken.empty())
        {
            game.eng->StepFrames(1);
            broken = watch.Check();
            if (residentAt1000 == 0 && game.bot->Result().launches >= 1000)
            {
                residentAt1000 = ResidentKiB();
            }
        }
        if (!broken.empty())
        {
            state.SkipWithError(
                ("after " + std::to_string(game.bot->Result().launches) + " launches: " + broken).c_str());
            return;
        }
        state.counters["launches"] = game.bot->Result().launches;
        state.counters["merges"] = game.bot->Result().merges;
        state.counters["rss_1000_KiB"] = static_cast<double>(residentAt1000);
        state.counters["rss_end_KiB"] = static_cast<double>(ResidentKiB());
        state.counters["logs_KiB"] = static_cast<double>(LogBytes(game.dataDir)) / 1024.0;
    }
}
BENCHMARK(BM_BotSoak)->Arg(500)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
