#pragma once
// Runs the delivered program as a process: a private copy of the program folder with its
// own Settings.ini, arguments, a time limit, and what the process printed on standard
// error.

#include <chrono>
#include <string>
#include <vector>

namespace trevo::test {

struct ProcessResult {
    bool exited = false;   // false: still running at the time limit (then killed)
    int status = -1;       // exit status when exited
    std::string errorText; // standard error
};

// A copy of the program folder (program, lang/, icons) in folder, with settingsText as its
// Settings.ini (none when settingsText is empty).
void MakeProgramFolder(const std::string& folder, const std::string& settingsText);

// The settings the delivered program comes with.
std::string DeliveredSettings();

// Runs folder/trevo with the arguments. extraEnv holds "NAME=value" entries added to the
// environment (QT_QPA_PLATFORM is set to offscreen always); the program starts in
// workingFolder when one is given.
ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit,
                         const std::vector<std::string>& extraEnv = {},
                         const std::string& workingFolder = {});

} // namespace trevo::test
