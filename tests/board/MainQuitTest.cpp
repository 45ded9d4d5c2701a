// A SIGTERM to a running game is a quit: the board is saved and the process exits normally.
#include "data/ClassPlayerInfo.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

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

TEST(MainQuitTest, SigtermDuringPlaySavesTheBoardAndExitsZero)
{
    const auto dir = testing_support::MakeTempDir("morvessa-sigterm-");
    const std::string dataDir = dir.string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The bot keeps spheres flying and landing until the signal comes.
        execl(MORVESSA_EXE, MORVESSA_EXE, "--headless", "--autoplay", "1000000", "--seed", "5", "--data-dir",
              dataDir.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // Wait for a game with points on the board: merges write the score to the player file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool playing = false;
    while (!playing && std::chrono::steady_clock::now() < deadline)
    {
        const auto info = ReadPlayer(dir / "Config.txt");
        playing = info && info->score > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(playing) << "the bot never scored";
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Nothing saves the board during play but a pause or the quit.
    const auto saved = ReadPlayer(dir / "Config.txt");
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->listSphereInfo.empty());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
