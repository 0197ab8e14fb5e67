#pragma once
// Runs the delivered program as a process (a ChildProcess): a private copy of the program
// folder with its own Settings.ini, arguments, a time limit, and what the process printed
// on standard error; or started in the background, for a test that signals it while it
// runs.

#include "child_process.h"

#include <chrono>
#include <string>
#include <vector>

namespace trevo::test {

// How the program ended, with its standard error in errorText.
using ProcessResult = ChildEnd;

// A copy of the program folder (program, lang/, the .ico and .svg icons) in folder, with
// settingsText as its Settings.ini (none when settingsText is empty).
void MakeProgramFolder(const std::string& folder, const std::string& settingsText);

// The settings the delivered program comes with.
std::string DeliveredSettings();

// Runs folder/trevo with the arguments. extraEnv holds "NAME=value" entries added to the
// environment (QT_QPA_PLATFORM is set to offscreen, on Windows to windows, unless named
// there), and "-NAME" entries that take NAME out of it; the program starts in workingFolder
// when one is given.
ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit,
                         const std::vector<std::string>& extraEnv = {},
                         const std::string& workingFolder = {});

// How the program starts: the given arguments (argument 0 is the program's path), RunProgram's
// environment, standard error captured, the given signals ignored as a shell ignores SIGINT
// for a background job.
ChildSetup ProgramSetup(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extraEnv, const std::string& workingFolder,
                        const std::vector<int>& ignoredSignals);

// The program started in the background as ProgramSetup says; killed when it is still
// running at the end of the object.
class BackgroundProcess : public ChildProcess {
  public:
    explicit BackgroundProcess(const std::vector<std::string>& argv,
                               const std::vector<std::string>& extraEnv = {},
                               const std::string& workingFolder = {},
                               const std::vector<int>& ignoredSignals = {})
        : ChildProcess(ProgramSetup(argv, extraEnv, workingFolder, ignoredSignals)) {}
};

} // namespace trevo::test
