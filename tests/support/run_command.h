#pragma once
// Runs a helper program for a test (xdg-mime, desktop-file-validate) from an argument
// array, never through a shell, and returns its exit status and standard output. POSIX
// only: elsewhere nothing runs and the status is -1.

#include <string>
#include <vector>

namespace trevo::test {

struct CommandResult {
    int status = -1; // exit status; -1 when the program could not be started
    std::string output;
};

// Runs a program found on PATH with this process's environment and returns its standard
// output, with the line ends at its end taken off.
CommandResult RunCommand(const std::vector<std::string>& arguments);

// True when the program is found on PATH.
bool ProgramExists(const std::string& name);

} // namespace trevo::test
