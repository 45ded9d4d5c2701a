// A SIGTERM or SIGHUP to a running game is a quit: the board is saved and the process exits normally.
#include "data/ClassPlayerInfo.h"
#include "data/SphereInfo.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

namespace
{

std::optional<ClassPlayerInfo> ReadPlayer(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line))
    {
        return std::nullopt;
    }
    try
    {
        return ClassPlayerInfo::FromLine(line);
    }
    catch (const std::exception &)
    {
        return std::nullopt; // caught mid-write
    }
}

bool LogSays(const std::filesystem::path &file, const std::string &text)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.find(text) != std::string::npos)
        {
            return true;
        }
    }
    return false;
}

/// The number of the last frame a frame-stats file holds (frame,wall_ms,cpu_ms,drawn), 0 when none yet.
long LastFrame(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::string line;
    long last = 0;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.front() >= '0' && line.front() <= '9')
        {
            last = std::atol(line.c_str());
        }
    }
    return last;
}

TEST(MainQuitTest, SigtermOrSighupDuringPlaySavesTheBoardAndExitsZero)
{
    for (const int stopSignal : {SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(strsignal(stopSignal));
        const auto dir = testing_support::MakeTempDir("morvessa-sigterm-");
        // A saved board of two touching spheres in mid-air: their contact starts their fall, so only a save at the quit
        // can write positions other than these.
        ClassPlayerInfo before;
        before.score = 30;
        for (const auto &[id, num, x] : {std::tuple{7, 2.0, -30.0}, std::tuple{9, 4.0, 30.0}})
        {
            SphereInfo sphere;
            sphere.id = id;
            sphere.num = num;
            sphere.pos = {x, 0.0};
            before.listSphereInfo.push_back(sphere);
        }
        {
            std::ofstream out(dir / "Config.txt");
            out << before.ToLine() << "\n";
        }
        const std::string dataDir = dir.string();
        const std::string frames = (dir / "frames.csv").string();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            execl(MORVESSA_EXE, MORVESSA_EXE, "--headless", "--data-dir", dataDir.c_str(), "--frame-stats",
                  frames.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // The stepped clock runs as fast as the machine lets it: wait for the main scene to show, then for a
        // second of game time in which the spheres fall. The frame statistics reach their file in blocks of a
        // few hundred frames, so the wait counts from the last frame on file when the scene showed plus a block.
        constexpr long kBlock = 500;
        constexpr long kFallFrames = 60;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!LogSays(dir / "morvessa.log", "home_show") && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const long shown = LastFrame(frames);
        while (LastFrame(frames) < shown + kBlock + kFallFrames && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (LastFrame(frames) < shown + kBlock + kFallFrames)
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            FAIL() << "the game did not play on";
        }
        ASSERT_EQ(kill(child, stopSignal), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);

        const auto saved = ReadPlayer(dir / "Config.txt");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->score, 30);
        ASSERT_EQ(saved->listSphereInfo.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i)
        {
            const SphereInfo &was = before.listSphereInfo[i];
            const SphereInfo &now = saved->listSphereInfo[i];
            EXPECT_EQ(now.num, was.num);
            EXPECT_EQ(now.id, -was.id) << "restored spheres carry negated ids";
            EXPECT_NE(now.pos, was.pos) << "the landed place was saved";
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

} // namespace
