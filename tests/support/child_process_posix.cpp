/*
 * Starts a program with fork and execve, its standard streams redirected to files, and follows it
 * through /proc and the wait calls until it is collected. The constructor launches the child. A
 * test may then wait for a handler to appear, send signals and wait until they are taken, and Wait
 * collects the exit status and the captured text. All of them share pid_, which is positive only
 * while there is a child still to be collected. The destructor kills and collects a child that
 * Wait did not, then removes the capture folder.
 */
#include "child_process.h"

#include "temp_dir.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trevo::test {
namespace {

// The signals a process has handlers for: the SigCgt mask of /proc/<pid>/status.
std::uint64_t CaughtSignals(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    // No readable status file or no such line counts as no handlers.
    return 0;
}

// Opens path (or /dev/null) as descriptor fd in the child.
void Redirect(int fd, const std::string& path, int flags) {
    const int opened = ::open(path.empty() ? "/dev/null" : path.c_str(), flags, 0644);
    // If fd was closed beforehand, open may return fd itself; closing it then would undo the
    // redirection.
    if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
    }
}

} // namespace

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        bool dropped = false;
        // The "=" is part of the match, so the name "LANG" drops "LANG=C" but keeps "LANGUAGE=el".
        for (const std::string& name : names)
            dropped = dropped || entry.rfind(name + "=", 0) == 0;
        if (!dropped)
            env.push_back(entry);
    }
    return env;
}

ChildProcess::ChildProcess(const ChildSetup& setup) {
    std::string outputFile = setup.outputFile;
    std::string errorFile = setup.errorFile;
    if ((setup.captureOutput && outputFile.empty()) || (setup.captureError && errorFile.empty())) {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char folder[] = "/tmp/trevo-child-XXXXXX";
        if (!::mkdtemp(folder))
            throw std::runtime_error("cannot create a folder for the standard streams");
        streams_ = folder;
        if (setup.captureOutput && outputFile.empty())
            outputFile = outputFile_ = streams_ + "/out";
        if (setup.captureError && errorFile.empty())
            errorFile = errorFile_ = streams_ + "/err";
    }
    // execve wants mutable char pointers, so they point into these copies, which must not change
    // size afterwards. All of it is built before the fork, leaving the child little to do before
    // execve.
    std::vector<std::string> args = setup.argv;
    std::vector<std::string> env = setup.environment;
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        Redirect(0, setup.inputFile, O_RDONLY);
        Redirect(1, outputFile, O_WRONLY | O_CREAT | O_TRUNC);
        Redirect(2, errorFile, O_WRONLY | O_CREAT | O_TRUNC);
        // _exit ends the child without running exit handlers or flushing stream buffers copied
        // from the test program. Status 126 means the working folder could not be entered, 127
        // that execve failed.
        if (!setup.workingFolder.empty() && ::chdir(setup.workingFolder.c_str()) != 0)
            ::_exit(126);
        // An ignored signal stays ignored across execve, while a handler would be reset.
        for (const int ignored : setup.ignoredSignals)
            std::signal(ignored, SIG_IGN);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // After a failed fork this is -1, and Wait returns a default ChildEnd.
    pid_ = pid;
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!streams_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(streams_, ec);
    }
}

bool ChildProcess::Catches(int signal) const {
    // Bit n-1 stands for signal n: SIGINT, 2, is tested with mask 0x2.
    return pid_ > 0 && (CaughtSignals(pid_) & (std::uint64_t{1} << (signal - 1))) != 0;
}

bool ChildProcess::WaitUntilCatching(int signal, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        siginfo_t ended{};
        // WNOWAIT leaves the ended child collectable, so Wait still gets its status. With WNOHANG,
        // si_pid stays 0 while the child runs.
        if (::waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == pid_)
            return false; // it ended; Wait collects it
        if (Catches(signal))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ChildProcess::Signal(int signal) {
    if (pid_ > 0)
        ::kill(pid_, signal);
}

bool ChildProcess::WaitUntilTaken(int signal, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const std::uint64_t bit = std::uint64_t{1} << (signal - 1);
    while (pid_ > 0) {
        // A signal sent to the process waits among its shared pending ones until a thread
        // takes it.
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        bool waiting = false;
        bool ended = false;
        while (std::getline(status, line)) {
            if (line.rfind("ShdPnd:", 0) == 0 || line.rfind("SigPnd:", 0) == 0)
                waiting = waiting || (std::stoull(line.substr(7), nullptr, 16) & bit) != 0;
            ended = ended || line.rfind("State:\tZ", 0) == 0;
        }
        // A zombie will take nothing more, so its pending signals no longer count.
        if (!waiting || ended)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

ChildEnd ChildProcess::Wait(std::chrono::milliseconds limit) {
    ChildEnd end;
    if (pid_ <= 0)
        return end;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (true) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            end.exited = WIFEXITED(status);
            end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        // Checked after waitpid, so a child that has already ended is reported as such even with a
        // limit of zero. After the kill, exited stays false and status -1.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Once collected, the number may be reused by another process, so Signal and the destructor
    // must not use it again.
    pid_ = -1;
    std::error_code ec;
    if (!outputFile_.empty() && std::filesystem::exists(outputFile_, ec))
        end.output = ReadAll(outputFile_);
    if (!errorFile_.empty() && std::filesystem::exists(errorFile_, ec))
        end.errorText = ReadAll(errorFile_);
    return end;
}

} // namespace trevo::test
