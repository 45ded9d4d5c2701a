#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support
{

/// Starts `args[0]` with `args` as its process, this process's environment plus `extraEnv` ("NAME=value"
/// entries, which win), and its standard output into `stdoutFile` when one is given (standard error
/// then goes nowhere); fails the test and answers -1 when it cannot start.
pid_t Spawn(std::vector<std::string> args, const std::vector<std::string> &extraEnv = {},
            const std::filesystem::path &stdoutFile = {});

/// Runs the current test again in a new process of this test program, with `extraEnv` and
/// MORVESSA_TEST_CHILD=1, standard output and error going nowhere. Unlike a fork, the child inherits no thread
/// of this process (a fork copies locks that those threads may hold at that moment, and the child can hang on
/// them). The test asks IsTestChild() which side it runs on.
pid_t SpawnThisTest(const std::vector<std::string> &extraEnv);

/// True in a process started by SpawnThisTest.
bool IsTestChild();

} // namespace testing_support
