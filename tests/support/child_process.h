#pragma once
// A program run as a child process by the process tests (of the window and of trevo-cli):
// its arguments and whole environment as given, standard input from a file, standard
// output and standard error into files (each /dev/null when not named) or captured, a
// working folder, and signals it starts with ignored, as a shell ignores SIGINT for a
// background job. On Windows (child_process_windows.cpp) SIGINT is a Ctrl+C event on the
// console the children share, SIGKILL ends the process, and no signal is ignored.

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#if defined(_WIN32) && !defined(SIGKILL)
#define SIGKILL 9 // Windows has no such signal: Signal ends the process
#endif

namespace trevo::test {

struct ChildSetup {
    std::vector<std::string> argv;        // argv[0] is the program's path
    std::vector<std::string> environment; // "NAME=value", the whole environment
    std::string inputFile;
    std::string outputFile;
    std::string errorFile;
    std::string workingFolder;
    std::vector<int> ignoredSignals;
    // Kept in files of the child's own, outside any folder of the test, and given back by
    // Wait; a named outputFile or errorFile goes first.
    bool captureOutput = false;
    bool captureError = false;
#ifdef _WIN32
    // Standard output (standard error) is the console that the test program shares with its
    // children.
    bool consoleOutput = false;
    bool consoleError = false;
    // No console for the child (a program of the console subsystem then has none at all).
    bool detached = false;
#endif
};

struct ChildEnd {
    bool exited = false; // false: still running at the time limit (then killed), or signalled
    int status = -1;     // exit status when exited
    // Standard output and standard error, when captured; on Windows with "\n" for the
    // text mode's "\r\n".
    std::string output;
    std::string errorText;
};

// This process's environment without the entries of the given names.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names);

#ifdef _WIN32
// The console the children share (the test program's own, or one made for it), for writing
// to it and reading back what it shows.
void* SharedConsoleOutput();
#endif

class ChildProcess {
  public:
    explicit ChildProcess(const ChildSetup& setup);
    // Kills the child when it still runs, and removes the captured streams' files.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until the child has a handler for the signal (as /proc tells), at most limit;
    // false when it ended or the limit passed first.
    bool WaitUntilCatching(int signal, std::chrono::milliseconds limit);
    // Whether the child has a handler for the signal now.
    bool Catches(int signal) const;
    void Signal(int signal);
    // Waits until the child has taken the signals of this kind sent to it so far (none waits
    // to be handled, so the next one is counted apart rather than merged), at most limit;
    // false when the limit passed first.
    bool WaitUntilTaken(int signal, std::chrono::milliseconds limit);
    // Waits for the end, at most limit (then kills it), and reads what was captured.
    ChildEnd Wait(std::chrono::milliseconds limit);

  private:
#ifdef _WIN32
    void* process_ = nullptr; // the process's handle
    bool killed_ = false;
#else
    int pid_ = -1;
#endif
    std::string streams_; // the folder of the captured streams, or empty
    std::string outputFile_;
    std::string errorFile_;
};

} // namespace trevo::test
