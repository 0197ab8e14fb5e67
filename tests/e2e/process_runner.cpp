#include "process_runner.h"

#include "temp_dir.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

extern char** environ;

namespace trevo::test {

void MakeProgramFolder(const std::string& folder, const std::string& settingsText) {
    const fs::path from(TREVO_PROGRAM_DIR);
    fs::create_directories(folder);
    fs::copy_file(from / "trevo", fs::path(folder) / "trevo", fs::copy_options::overwrite_existing);
    for (const char* icon : {"lofi.ico", "lofx.ico", "lofi.svg", "lofx.svg"})
        fs::copy_file(from / icon, fs::path(folder) / icon, fs::copy_options::overwrite_existing);
    fs::copy(from / "lang", fs::path(folder) / "lang",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!settingsText.empty())
        WriteAll((fs::path(folder) / "Settings.ini").string(), settingsText);
}

std::string DeliveredSettings() {
    return ReadAll((fs::path(TREVO_PROGRAM_DIR) / "Settings.ini").string());
}

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit, const std::vector<std::string>& extraEnv,
                         const std::string& workingFolder) {
    std::vector<std::string> argv{(fs::path(folder) / "trevo").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    BackgroundProcess process(argv, extraEnv, workingFolder);
    return process.Wait(limit);
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& args,
                                     const std::vector<std::string>& extraEnv,
                                     const std::string& workingFolder,
                                     const std::vector<int>& ignoredSignals) {
    const fs::path programFolder = fs::path(args.at(0)).parent_path();
    // Beside the program folder, so that the folder holds only what the program wrote.
    errFile_ = (programFolder.parent_path() / "stderr.txt").string();
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0)
            env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    // A runtime folder of its own keeps Qt from warning about a missing one.
    const fs::path runtime = programFolder.parent_path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    env.emplace_back("XDG_RUNTIME_DIR=" + runtime.string());
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());

    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 2);
            close(fd);
        }
        const int devnull = ::open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0)
            _exit(126);
        for (const int ignored : ignoredSignals)
            std::signal(ignored, SIG_IGN);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

namespace {

// The signals a process has handlers for: the SigCgt mask of /proc/<pid>/status.
std::uint64_t CaughtSignals(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

} // namespace

bool BackgroundProcess::Catches(int signal) const {
    return pid_ > 0 && (CaughtSignals(pid_) & (std::uint64_t{1} << (signal - 1))) != 0;
}

bool BackgroundProcess::WaitUntilCatching(int signal, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        siginfo_t ended{};
        if (waitid(P_PID, static_cast<id_t>(pid_), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == pid_)
            return false; // it ended; Wait collects it
        if (Catches(signal))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void BackgroundProcess::Signal(int signal) {
    if (pid_ > 0)
        kill(pid_, signal);
}

ProcessResult BackgroundProcess::Wait(std::chrono::milliseconds limit) {
    ProcessResult result;
    if (pid_ <= 0)
        return result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (true) {
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            result.exited = WIFEXITED(status);
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    std::error_code ec;
    if (fs::exists(errFile_, ec)) {
        result.errorText = ReadAll(errFile_);
        fs::remove(errFile_, ec);
    }
    return result;
}

} // namespace trevo::test
