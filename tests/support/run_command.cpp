/*
 * Starts a child process with its standard output sent into a pipe, reads that pipe to its end,
 * then collects the exit status. Without POSIX both functions give their failure answers.
 */
#include "run_command.h"

#ifndef _WIN32
#include <cerrno>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace trevo::test {

#ifndef _WIN32

CommandResult RunCommand(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive the spawn.
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes as its
    // standard output stays open.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    CommandResult result;
    char buffer[4096];
    ssize_t got = 0;
    // The end of the pipe comes only when no write end is open, so the parent closes its own
    // first. Reading before waitpid keeps a child with much output from blocking on a full pipe.
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            result.output.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit status and gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    while (!result.output.empty() && result.output.back() == '\n')
        result.output.pop_back();
    return result;
}

bool ProgramExists(const std::string& name) {
    // The name is passed as $0, not pasted into the script, so the shell does not parse it as
    // code.
    return RunCommand({"sh", "-c", "command -v \"$0\" >/dev/null", name}).status == 0;
}

#else

CommandResult RunCommand(const std::vector<std::string>&) {
    return {};
}

bool ProgramExists(const std::string&) {
    return false;
}

#endif

} // namespace trevo::test
