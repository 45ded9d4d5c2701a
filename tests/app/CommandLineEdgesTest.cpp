// The command line's rough edges: each stops the game with a message instead of running on a guess.
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

// exitCode stays -1 when the pipe cannot be opened or the game is ended by a signal, which no
// expected code matches.
struct RunResult
{
    int exitCode = -1;
    std::string output;
};

// The arguments go to the shell as they are, so callers must quote their paths. Error output joins
// standard output, which lets one search find a message from either.
RunResult RunGame(const std::string &arguments)
{
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY '") + MORVESSA_EXE + "' " + arguments + " 2>&1 </dev/null";
    RunResult result;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    // Reads to the end of the output before closing the pipe; closing earlier would lose text and
    // could stop the game with SIGPIPE.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    {
        result.output.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux, code 2 arrives as 512 and
    // WEXITSTATUS turns it back into 2.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(CommandLineEdgesTest, EachRoughEdgeStopsWithItsMessage)
{
    const auto dir = testing_support::MakeTempDir("morvessa-cli-");
    const std::string data = "'" + (dir / "data").string() + "'";
    struct Case
    {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"--headless --frames 1 --data-dir " + data + " --settings '" + dir.string() + "'", 2,
         "settings file " + dir.string() + " is a directory, not a file"},
        {"--headless --frames 1 --data-dir ''", 2, "--data-dir needs a directory name"},
        {"--frames 1 --data-dir " + data + " --screenshot '" + (dir / "shot.png").string() + "' --font '" +
             (dir / "missing.ttf").string() + "'",
         1, "cannot read the font " + (dir / "missing.ttf").string()},
        {"--frames 1 --data-dir " + data + " --screenshot '" + (dir / "shot.png").string() + "' --font '" +
             dir.string() + "'",
         1, "cannot read the font " + dir.string()},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const RunResult run = RunGame(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // The two font cases ask for this picture and must stop before writing it.
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
