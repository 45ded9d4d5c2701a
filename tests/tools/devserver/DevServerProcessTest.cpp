/*
 * Starts one dev server through the fixture, launches the server executable again on the same port
 * with its own database, and checks that the second exits with status 1 and a readable message.
 */
#include "support/DevServer.h"
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{

using testing_support::DevServer;

TEST(DevServerProcessTest, ASecondServerOnAPortInUseExitsWithAClearMessage)
{
    DevServer first;
    const auto dir = std::filesystem::temp_directory_path() / ("mvs-second-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The shell joins stderr to stdout, so out.txt gets the message from either stream. Because of
    // exec the server keeps this pid, and the wait and the kill act on it directly.
    const pid_t second =
        testing_support::Spawn({"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" 2>&1"), MORVESSA_DEVSERVER_EXE,
                                "--settings", DevServer::SettingsFile().string(), "--port",
                                std::to_string(first.Port()), "--db", (dir / "db.sqlite3").string()},
                               {}, dir / "out.txt");
    ASSERT_GT(second, 0);
    int status = 0;
    pid_t done = 0;
    // waitpid returns 0 while the child still runs; 1000 rounds of 10 ms give it about ten
    // seconds.
    for (int i = 0; i < 1000 && (done = waitpid(second, &status, WNOHANG)) == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0)
    {
        kill(second, SIGKILL);
        waitpid(second, &status, 0);
        FAIL() << "the second server kept running on a port in use";
    }
    std::ostringstream out;
    out << std::ifstream(dir / "out.txt").rdbuf();
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(out.str().find("is already in use"), std::string::npos) << out.str();
    // The first one still serves its own database.
    EXPECT_EQ(first.Admin("GET", "/admin/health")["ok"], true);
}

} // namespace
