// Runs the game executable on data directories it can and cannot use, and on the command line's rough edges.
#include "data/ClassPlayerInfo.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace
{

// exitCode keeps -1 when the pipe could not be opened or a signal ended the game, so such a run
// cannot pass for a normal exit.
struct RunResult
{
    int exitCode = -1;
    std::string output;
};

/// Runs the game with `arguments` (shell-quoted), without a display or standard input.
RunResult RunCommand(const std::string &prefix, const std::string &arguments)
{
    // The prefix stands between env and the game, so a program such as setpriv starts the game
    // with the display variables already removed.
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY " + prefix + "'" + MORVESSA_EXE + "' " + arguments + " 2>&1 </dev/null";
    RunResult result;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
    {
        return result;
    }
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    // The pipe is read until the game closes its end, so the output is complete before pclose
    // waits for the exit status.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    {
        result.output.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    // The exit code is packed into the wait status and is only meaningful after a normal exit.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// Runs the game headless for a few frames on `dataDir`, as `user` when given (through setpriv).
RunResult RunGame(const std::filesystem::path &dataDir, const std::string &asUser = "")
{
    // User and group get the same number, and --clear-groups drops root's other groups, which
    // might still give access to the files.
    const std::string prefix =
        asUser.empty() ? "" : "setpriv --reuid=" + asUser + " --regid=" + asUser + " --clear-groups ";
    return RunCommand(prefix, "--headless --frames 5 --data-dir '" + dataDir.string() + "'");
}

// Gives each test a fresh directory of its own, in which the game's data directory is placed, and
// removes it afterwards.
class DataDirTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = testing_support::MakeTempDir("morvessa-datadir-");
    }
    void TearDown() override
    {
        std::error_code ec;
        // A test may leave this directory without write permission, and an ordinary user could
        // then not delete what is in it. In tests that have no such directory the call fails, and
        // ec keeps that from throwing.
        std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};

TEST_F(DataDirTest, AnUnusableDirectoryStopsTheGameNamingItAndWhy)
{
    struct Case
    {
        const char *what;
        // Sets up the obstacle below the given base and returns the path to start the game on.
        std::function<std::filesystem::path(const std::filesystem::path &)> make;
        const char *reason;
    };
    const Case cases[] = {
        {"a regular file in its place",
         [](const std::filesystem::path &base)
         {
             // The unnamed stream closes at the end of the statement, so the file is complete
             // before the game starts.
             std::ofstream(base / "data") << "not a directory";
             return base / "data";
         },
         "it is a file, not a directory"},
        {"a regular file where a parent should be",
         [](const std::filesystem::path &base)
         {
             // The data directory cannot be created below a regular file; the reason expected is
             // the system's own text for that error.
             std::ofstream(base / "parent") << "x";
             return base / "parent" / "data";
         },
         "Not a directory"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto dataDir = c.make(dir);
        const RunResult run = RunGame(dataDir);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find("cannot use the data directory " + dataDir.string() + ": " + c.reason),
                  std::string::npos)
            << run.output;
        // It stops before playing: nothing of the game ran.
        EXPECT_EQ(run.output.find("Morvessa starting"), std::string::npos) << run.output;
    }
}

/// The user to run the game as so that permissions hold ("" for this one), or why there is none:
/// root reads and writes anywhere, so as root the game runs as the user nobody.
std::string UserWithoutRights(std::string &whyNot)
{
    // An empty result has two meanings, so callers look at whyNot first: if it is empty too, the
    // game runs as the present user, whom permissions already bind.
    if (::geteuid() != 0)
    {
        return "";
    }
    // Tries the switch on a command that does nothing, since setpriv may be absent or not allowed
    // to change the user.
    if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") != 0)
    {
        whyNot = "running as root and cannot switch to the user nobody (setpriv)";
        return "";
    }
    // Being able to switch is not enough: the executable may lie in a directory that the other
    // user cannot enter, so a harmless --help run tests that as well.
    const std::string canRun =
        std::string("setpriv --reuid=65534 --regid=65534 --clear-groups '") + MORVESSA_EXE + "' --help >/dev/null 2>&1";
    if (std::system(canRun.c_str()) != 0)
    {
        whyNot = std::string("the user nobody cannot run ") + MORVESSA_EXE;
        return "";
    }
    return "65534";
}

TEST_F(DataDirTest, ADirectoryWithoutWritePermissionStopsTheGame)
{
    std::string whyNot;
    const std::string user = UserWithoutRights(whyNot);
    if (!whyNot.empty())
    {
        GTEST_SKIP() << whyNot;
    }
    // The other user must be able to pass through this directory; otherwise the refusal would come
    // from here and not from the locked one.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
    std::filesystem::create_directory(dir / "locked");
    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                          std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                          std::filesystem::perms::others_read | std::filesystem::perms::others_exec;
    // Both an existing directory without write permission and one that cannot be created in it.
    std::filesystem::create_directory(dir / "locked" / "existing");
    // The inner directory is made while its parent can still be written, and only then do both
    // lose write permission; the other way round an ordinary user could not create it.
    std::filesystem::permissions(dir / "locked" / "existing", readOnly);
    std::filesystem::permissions(dir / "locked", readOnly);
    // The first path exists but takes no files; the second would have to be created in a directory
    // that takes none.
    for (const auto &dataDir : {dir / "locked" / "existing", dir / "locked" / "new"})
    {
        SCOPED_TRACE(dataDir.string());
        const RunResult run = RunGame(dataDir, user);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("cannot use the data directory " + dataDir.string() + ": Permission denied"),
                  std::string::npos)
            << run.output;
    }
    // TearDown gives the rights back on the outer directory only, so the inner one is restored
    // here.
    std::filesystem::permissions(dir / "locked" / "existing", std::filesystem::perms::owner_all);
}

TEST_F(DataDirTest, APlayerFileThatCannotBeReadIsLeftAloneAndTheGamePlaysOn)
{
    std::string whyNot;
    const std::string user = UserWithoutRights(whyNot);
    if (!whyNot.empty())
    {
        GTEST_SKIP() << whyNot;
    }
    // Others may pass through to the data directory but not list this one.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    const auto dataDir = dir / "data";
    std::filesystem::create_directory(dataDir);
    if (!user.empty())
    {
        // The game writes its own files here, so the directory must belong to the user it runs as.
        // A user is named only when the test runs as root, which chown needs.
        ASSERT_EQ(::chown(dataDir.c_str(), 65534, 65534), 0);
    }
    const std::string record = R"({"level":7,"exp":3,"maxScore":40,"levelScore":0,"score":40,"listSphereInfo":[]})";
    const auto file = dataDir / "Config.txt";
    // The test's process creates the file, so under root it belongs to root and owner-only rights
    // keep the other user out. An ordinary user is the owner, and must lose the owner's rights as
    // well.
    std::ofstream(file) << record << "\n";
    // The directory is the game's; only the file is not readable to it.
    std::filesystem::permissions(file, user.empty()
                                           ? std::filesystem::perms::none
                                           : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const RunResult run = RunGame(dataDir, user);
    // Gives the rights back before the test itself reads the file below.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Config.txt cannot be read (Permission denied); it is left as it is and this game is "
                              "not saved"),
              std::string::npos)
        << run.output;
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, record) << "never written over";
    // A name such as Config.txt.damaged-1700000000 would mean that the unreadable file was treated
    // as a damaged one, and a Config.txt.tmp name that a save was begun.
    for (const auto &entry : std::filesystem::directory_iterator(dataDir))
    {
        EXPECT_EQ(entry.path().filename().string().find("Config.txt."), std::string::npos) << entry.path();
    }
}

TEST_F(DataDirTest, AHugePlayerFileIsSetAsideUnreadAndTheGameStartsWithASmallLog)
{
    const auto dataDir = dir / "data";
    std::filesystem::create_directory(dataDir);
    std::string sphere = R"({"id":1,"pos":[0,600],"num":2,"rig":null})";
    std::string record = R"({"level":3,"exp":0,"maxScore":0,"levelScore":0,"score":0,"listSphereInfo":[)";
    // Each sphere is 41 characters, with a comma before all but the first: 100,000 of them make
    // about 4.2 million bytes, four times the limit of 1048576 in the message.
    for (int i = 0; i < 100'000; ++i)
    {
        record += (i == 0 ? "" : ",") + sphere;
    }
    record += "]}";
    std::ofstream(dataDir / "Config.txt") << record << "\n";
    const RunResult run = RunGame(dataDir);
    // A failure prints only the first 4096 characters, in case the output is as large as the
    // record.
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(0, 4096);
    EXPECT_NE(run.output.find("the player file is damaged (over 1048576 bytes: "), std::string::npos);
    // Copying the record into a message would break this limit of 65536 bytes many times over; the
    // log file below is held to the same size.
    EXPECT_LT(run.output.size(), 64u * 1024);
    EXPECT_LT(std::filesystem::file_size(dataDir / "morvessa.log"), 64u * 1024);
    bool aside = false;
    for (const auto &entry : std::filesystem::directory_iterator(dataDir))
    {
        if (entry.path().filename().string().starts_with("Config.txt.damaged-"))
        {
            aside = true;
            // The added byte is the line end written after the record: the file must be set aside
            // whole.
            EXPECT_EQ(entry.file_size(), record.size() + 1);
        }
    }
    EXPECT_TRUE(aside);
    std::ifstream in(dataDir / "Config.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(ClassPlayerInfo::FromLine(line), ClassPlayerInfo{}) << "a new record in its place";
}

TEST_F(DataDirTest, TemporaryFilesLeftByACrashAreRemovedAtStart)
{
    const auto dataDir = dir / "data";
    std::filesystem::create_directory(dataDir);
    // Names to be removed end in .tmp. and a number, after the name of the file that was being
    // written.
    const char *leftovers[] = {"Config.txt.tmp.4242", "device-id.tmp.17"};
    // Each of these misses one part of the pattern: no number, a word in its place, no .tmp part,
    // or nothing before it.
    const char *kept[] = {"notes.tmp", "Config.txt.tmp.old", "Config.txt.damaged-1700000000", ".tmp.12"};
    for (const char *name : leftovers)
    {
        std::ofstream(dataDir / name) << "half a record";
    }
    for (const char *name : kept)
    {
        std::ofstream(dataDir / name) << "not ours";
    }
    // The name fits the pattern, but a directory must stay: only files are removed.
    std::filesystem::create_directory(dataDir / "saves.tmp.9");
    const RunResult run = RunGame(dataDir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char *name : leftovers)
    {
        EXPECT_FALSE(std::filesystem::exists(dataDir / name)) << name;
        EXPECT_NE(run.output.find("removed " + (dataDir / name).string()), std::string::npos) << run.output;
    }
    for (const char *name : kept)
    {
        EXPECT_TRUE(std::filesystem::exists(dataDir / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dataDir / "saves.tmp.9"));
}

TEST_F(DataDirTest, APathWithSpacesAndNonAsciiCharactersHoldsTheGamesFiles)
{
    // Neither of the two levels exists yet, so the game has to create the parent as well.
    const auto dataDir = dir / "my data 红包 é" / "存档";
    const RunResult run = RunGame(dataDir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char *file : {"Config.txt", "preferences.sqlite3", "morvessa.log", "device-id"})
    {
        EXPECT_TRUE(std::filesystem::is_regular_file(dataDir / file)) << file;
    }
    std::ifstream log(dataDir / "morvessa.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("data in " + dataDir.string()), std::string::npos);
    // A second start finds the same directory usable and its player file readable.
    EXPECT_EQ(RunGame(dataDir).exitCode, 0);
}

TEST_F(DataDirTest, ASecondGameOnTheSameDirectoryStopsAndTheFirstPlaysOn)
{
    const auto dataDir = dir / "shared";
    const std::string path = dataDir.string();
    // The first game has to keep running while the second one starts, and its process id is needed
    // for the signal later, so it is forked here and not run through a pipe. It gets no --frames
    // and plays until it is told to stop.
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0)
    {
        execl(MORVESSA_EXE, MORVESSA_EXE, "--headless", "--data-dir", path.c_str(), static_cast<char *>(nullptr));
        // Reached only if execl fails. _exit leaves the child at once, so that it neither goes on
        // with the tests nor flushes the parent's buffered output a second time.
        _exit(127);
    }
    const auto logSays = [&dataDir](const std::string &text)
    {
        // Opened anew for each look because the log is still growing; before the game has created
        // it, the text is empty and the answer is false.
        std::ifstream in(dataDir / "morvessa.log");
        const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return log.find(text) != std::string::npos;
    };
    // Waits for the first game to be in play, and so to hold the directory, before the second
    // starts. The limit of 60 seconds keeps a game that never gets there from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!logSays("home_show") && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(logSays("home_show"));

    const RunResult second = RunGame(dataDir);
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_NE(second.output.find("cannot use the data directory " + path + ": another Morvessa is running on it"),
              std::string::npos)
        << second.output;

    ASSERT_EQ(kill(first, SIGTERM), 0);
    int status = 0;
    // The files and the lock are looked at only after the first game has ended. The signal must
    // lead to a normal exit with code 0, not kill the process.
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The first game's record is whole, and only its start is in the log: the second wrote nothing there.
    std::ifstream in(dataDir / "Config.txt");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NO_THROW(ClassPlayerInfo::FromLine(line));
    std::ifstream log(dataDir / "morvessa.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The first and the last match are at the same place when the text occurs once; a start logged
    // by the second game would set them apart.
    EXPECT_EQ(text.find("Morvessa starting"), text.rfind("Morvessa starting"));
    // The lock went with the first game.
    EXPECT_EQ(RunGame(dataDir).exitCode, 0);
}

// The command line's rough edges: each stops the game with a message instead of running on a guess.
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
    // Wrong arguments are expected to give exit code 2, and a font that cannot be read gives 1.
    // Paths are quoted because the shell splits the line.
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
        // An empty prefix runs the game as the present user.
        const RunResult run = RunCommand("", c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // The font cases name this picture, and a run that stops must not leave one behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));
    // This test has no fixture to clean up after it; with ec, a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace
