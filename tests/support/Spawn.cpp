/*
 * Starts child processes with posix_spawn and lets a test run itself again in one. SpawnThisTest
 * hands Spawn the running executable, a filter for the current test and a marker variable, which
 * IsTestChild looks for in the child. Spawn does not wait, so the caller has to reap the returned
 * pid.
 */
#include "support/Spawn.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>

#include <cstdlib>
#include <string_view>

extern char **environ;

namespace testing_support
{

pid_t Spawn(std::vector<std::string> args, const std::vector<std::string> &extraEnv,
            const std::filesystem::path &stdoutFile)
{
    std::vector<char *> argv;
    for (auto &arg : args)
    {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // Extra entries go first because getenv, scanning from the front, then finds them before an
    // inherited entry of the same name.
    std::vector<std::string> envText = extraEnv;
    for (char **e = environ; *e != nullptr; ++e)
    {
        envText.emplace_back(*e);
    }
    // Pointers are taken only once `envText` is complete, since growing it can move the strings
    // and leave earlier pointers dangling.
    std::vector<char *> envp;
    for (auto &entry : envText)
    {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = stdoutFile.string();
    if (!out.empty())
    {
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0) << "cannot start " << args[0];
    return rc == 0 ? pid : -1;
}

pid_t SpawnThisTest(const std::vector<std::string> &extraEnv)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> env = extraEnv;
    env.emplace_back("MORVESSA_TEST_CHILD=1");
    return Spawn({std::filesystem::read_symlink("/proc/self/exe").string(),
                  std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()},
                 env, "/dev/null");
}

bool IsTestChild()
{
    const char *child = std::getenv("MORVESSA_TEST_CHILD");
    return child != nullptr && std::string_view(child) == "1";
}

} // namespace testing_support
