#pragma once
// Runs the delivered program as a process: a private copy of the program folder with its
// own Settings.ini, arguments, a time limit, and what the process printed on standard
// error; or started in the background, for a test that signals it while it runs.

#include "child_process.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace trevo::test {

struct ProcessResult {
    bool exited = false;   // false: still running at the time limit (then killed)
    int status = -1;       // exit status when exited
    std::string errorText; // standard error
};

// A copy of the program folder (program, lang/, the .ico and .svg icons) in folder, with
// settingsText as its Settings.ini (none when settingsText is empty).
void MakeProgramFolder(const std::string& folder, const std::string& settingsText);

// The settings the delivered program comes with.
std::string DeliveredSettings();

// Runs folder/trevo with the arguments. extraEnv holds "NAME=value" entries added to the
// environment (QT_QPA_PLATFORM is set to offscreen unless named there), and "-NAME" entries
// that take NAME out of it; the program starts in workingFolder when one is given.
ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit,
                         const std::vector<std::string>& extraEnv = {},
                         const std::string& workingFolder = {});

// A program started with the given arguments (argument 0 is the program's path) and
// RunProgram's environment, with the given signals ignored as a shell ignores SIGINT for a
// background job; killed when it is still running at the end of the object.
class BackgroundProcess {
  public:
    BackgroundProcess(const std::vector<std::string>& argv,
                      const std::vector<std::string>& extraEnv = {},
                      const std::string& workingFolder = {},
                      const std::vector<int>& ignoredSignals = {});
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // Waits until the program has a handler for the signal (as /proc tells), at most
    // limit; false when it ended or the limit passed first.
    bool WaitUntilCatching(int signal, std::chrono::milliseconds limit);
    // Whether the program has a handler for the signal now.
    bool Catches(int signal) const;
    void Signal(int signal);
    // Waits for the end, at most limit (then kills it).
    ProcessResult Wait(std::chrono::milliseconds limit);

  private:
    std::unique_ptr<ChildProcess> child_;
    std::string errFile_;
};

} // namespace trevo::test
