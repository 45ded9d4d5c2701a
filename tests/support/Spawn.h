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

} // namespace testing_support
