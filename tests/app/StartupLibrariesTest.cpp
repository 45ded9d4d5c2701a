// Which libraries a run of the game loads: the mixer and the web transfer library (with their codecs,
// TLS and name-lookup libraries) only when the run uses them, never at process start.
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

/// The dynamic loader's account of the files it opened during a headless run of `frames` frames.
std::string LoaderLog(const std::filesystem::path &dir, int frames)
{
    const std::string command = "env -u DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT='" + (dir / "ld").string() + "' '" +
                                MORVESSA_EXE + "' --headless --frames " + std::to_string(frames) + " --data-dir '" +
                                (dir / "data").string() + "' >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::string log;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
    {
        if (entry.path().filename().string().starts_with("ld."))
        {
            std::ifstream in(entry.path());
            log += std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return log;
}

} // namespace

TEST(StartupLibrariesTest, AnOfflineRunOpensTheMixerWhenItPlaysAndNeverTheWebLibrary)
{
    const auto dir = testing_support::MakeTempDir("morvessa-startup-libs-");
    const std::string log = LoaderLog(dir, 2);
    std::filesystem::remove_all(dir);
    ASSERT_NE(log.find("file=libSDL2-2.0.so.0"), std::string::npos) << "no loader log";
    // Opened by the game itself while it runs (the music plays on the dummy driver), not needed by the program.
    const auto mixer = log.find("file=libSDL2_mixer");
    ASSERT_NE(mixer, std::string::npos);
    EXPECT_NE(log.find("dynamically loaded by", mixer), std::string::npos) << log.substr(mixer, 200);
    // No server in the settings: nothing goes out, so neither curl nor its TLS stack is ever opened.
    EXPECT_EQ(log.find("file=libcurl"), std::string::npos);
    EXPECT_EQ(log.find("file=libssl"), std::string::npos);
    EXPECT_EQ(log.find("file=libgnutls"), std::string::npos);
}
