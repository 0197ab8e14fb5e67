/*
 * Forks a child, lets a file fault hook there count renames and removals, and turns the child's
 * exit code into the answer. The hook is set after the fork, so it exists only in the child's
 * memory and the test process keeps its own.
 */
#include "crash.h"

#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <exception>

#include <sys/wait.h>
#include <unistd.h>

namespace trevo::test {
namespace {

constexpr int kStopped = 17;
constexpr int kFinished = 0;
constexpr int kFailed = 1;

} // namespace

bool RunUntilCommitStep(int stopAt, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        int step = 0;
        SetFileFaultHook([&step, stopAt](FileOperation op, const std::string&, std::int64_t) {
            if (op == FileOperation::Rename || op == FileOperation::Remove) {
                // The count is compared before it grows, so stopAt 0 ends the child at its first
                // rename or removal.
                if (step++ == stopAt)
                    ::_exit(kStopped);
            }
            return 0;
        });
        try {
            work();
        } catch (const std::exception&) {
            ::_exit(kFailed);
        }
        ::_exit(kFinished);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // WEXITSTATUS means something only for a child that exited by itself, not one ended by a
    // signal.
    EXPECT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    EXPECT_NE(code, kFailed) << "the work failed in the child process";
    return code == kStopped;
}

} // namespace trevo::test
