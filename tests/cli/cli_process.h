#pragma once
// Runs the delivered bin/trevo-cli as a process for the command tests: arguments, text on
// standard input, the environment with names taken out or added, a working folder; its
// exit status, standard output and standard error kept apart. Or started in the background,
// for a test that signals it while it runs.

#include "child_process.h"
#include "temp_dir.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace trevo::test {

struct CliRun {
    std::vector<std::string> arguments{}; // after the program's path
    std::string input{};                  // standard input
    std::vector<std::string> unsetEnvironment{};
    std::vector<std::string> extraEnvironment{}; // "NAME=value"
    std::string workingFolder{};
    std::string outputFile{}; // where standard output goes instead of being kept (/dev/full)
    // A program (by its full path) and its arguments that run trevo-cli, for example
    // {"/usr/bin/env", "prlimit", "--nofile=32"}: trevo-cli's path and arguments follow them.
    std::vector<std::string> runUnder{};
};

struct CliResult {
    bool exited = false; // false: killed at the time limit, or ended by a signal
    int status = -1;
    std::string output;    // standard output
    std::string errorText; // standard error
};

// The path of bin/trevo-cli in the build.
std::string CliProgram();

class CliProcess {
  public:
    explicit CliProcess(const CliRun& run);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    ChildProcess& Child() { return *child_; }
    // Waits for the end, at most limit (then kills it).
    CliResult Wait(std::chrono::milliseconds limit = std::chrono::minutes(5));

  private:
    TempDir inputFolder_; // standard input's file
    std::unique_ptr<ChildProcess> child_;
};

// Runs the program to its end.
CliResult RunCli(const CliRun& run);
CliResult RunCli(const std::vector<std::string>& arguments);

} // namespace trevo::test
