// trevo-cli under the limits a system or a container sets on a process: few file descriptors
// (prlimit --nofile) and few threads (prlimit --nproc, which binds only a user other than
// root). A job either gets done or fails with the system's reason and status 1; it never
// aborts, and never passes a shortage off as a verdict about the files.
#include "cli_process.h"

#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "run_command.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

constexpr std::size_t kMiB = 1024 * 1024;

// Files a.bin (large, so that it is hashed on a worker and written alone) and b001..bNNN
// (small), in the order to join them.
std::vector<std::string> WriteLargeThenSmall(const TempDir& dir, std::size_t large,
                                             int smallCount) {
    std::vector<std::string> paths{dir.Write("a.bin", PatternBytes(large, 1))};
    for (int i = 1; i <= smallCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "b%03d", i);
        paths.push_back(dir.Write(name, PatternBytes(static_cast<std::size_t>(500 + i), i + 1)));
    }
    return paths;
}

std::vector<std::string> JoinArguments(const std::vector<std::string>& paths) {
    std::vector<std::string> arguments{"join", "-q"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    return arguments;
}

// Each target in out holds the bytes of its source, in the order joined.
void ExpectTargetsOf(const std::vector<std::string>& paths, const TempDir& out) {
    for (std::size_t k = 1; k <= paths.size(); ++k) {
        const std::string name = std::filesystem::path(paths[k - 1]).filename().string();
        EXPECT_EQ(ReadAll(out.Path("[" + std::to_string(k) + "]" + name)), ReadAll(paths[k - 1]))
            << name;
    }
}

// ---- File descriptors ----

// The extraction writes small targets ahead of a large one; each held open takes a
// descriptor. Under a low limit the writers keep within it, and the check reads each target
// back for what it holds.
TEST(DescriptorLimitTest, ManySmallFilesAfterALargeOneAreJoinedAndExtracted) {
    if (!ProgramExists("prlimit"))
        GTEST_SKIP() << "prlimit is not installed";
    TempDir dir;
    TempDir out;
    const std::vector<std::string> paths = WriteLargeThenSmall(dir, 8 * kMiB, 200);
    const std::vector<std::string> limit{"/usr/bin/env", "prlimit", "--nofile=32"};

    CliRun join;
    join.arguments = JoinArguments(paths);
    join.runUnder = limit;
    const CliResult joined = RunCli(join);
    ASSERT_TRUE(joined.exited);
    ASSERT_EQ(joined.status, 0) << joined.errorText;

    CliRun extract;
    extract.arguments = {"extract", "-C", out.Folder(), paths.front() + ".lofi"};
    extract.runUnder = limit;
    const CliResult extracted = RunCli(extract);
    ASSERT_TRUE(extracted.exited);
    EXPECT_EQ(extracted.status, 0) << extracted.errorText;
    EXPECT_EQ(extracted.output.find("WRONG"), std::string::npos) << extracted.output;
    EXPECT_EQ(extracted.errorText.find("WRONG"), std::string::npos) << extracted.errorText;
    ExpectTargetsOf(paths, out);
}

// ---- Threads ----

// Runs trevo-cli as the user nobody, allowed at most n processes and threads of that user.
std::vector<std::string> AsNobodyWithThreads(int n) {
    return {"/usr/bin/env",
            "setpriv",
            "--reuid=65534",
            "--regid=65534",
            "--clear-groups",
            "prlimit",
            "--nproc=" + std::to_string(n)};
}

// Skips the test where the limit on threads cannot be set up: it binds only a user other
// than root, whom only root can become.
#define SKIP_UNLESS_THREADS_CAN_BE_LIMITED()                                                       \
    do {                                                                                           \
        if (::geteuid() != 0)                                                                      \
            GTEST_SKIP() << "only root can run the program as another user";                       \
        if (!ProgramExists("setpriv") || !ProgramExists("prlimit"))                                \
            GTEST_SKIP() << "setpriv and prlimit are not installed";                               \
        CliRun probe;                                                                              \
        probe.arguments = {"--version"};                                                           \
        probe.runUnder = AsNobodyWithThreads(64);                                                  \
        if (const CliResult r = RunCli(probe); !r.exited || r.status != 0)                         \
            GTEST_SKIP() << "the user nobody cannot run " << CliProgram() << ": " << r.errorText;  \
    } while (false)

// A sanitizer build checks for leaks at the end on a thread of its own, which the limit
// refuses as well: that check is left out, the rest of the sanitizers' options kept (the
// given ASAN_OPTIONS is taken out of the child's environment and this one put in).
std::vector<std::string> WithoutLeakCheck() {
    const char* given = std::getenv("ASAN_OPTIONS");
    return {"ASAN_OPTIONS=" + (given ? std::string(given) + ":" : std::string()) +
            "detect_leaks=0"};
}

// A folder the user nobody may write into.
void OpenToEveryone(const TempDir& dir) {
    std::filesystem::permissions(ToPath(dir.Folder()), std::filesystem::perms::all);
}

const std::string kNoThread =
    "trevo-cli: cannot start a thread: " + std::generic_category().message(EAGAIN) + "\n";

// From a limit that allows no thread at all to one that allows every thread a job starts:
// each job either gets done or fails with the reason and status 1, leaving no set behind.
TEST(ThreadLimitTest, AJoinGetsDoneOrFailsWithTheReason) {
    SKIP_UNLESS_THREADS_CAN_BE_LIMITED();
    TempDir dir;
    OpenToEveryone(dir);
    const std::vector<std::string> paths = WriteLargeThenSmall(dir, 3 * kMiB, 3);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("at most " + std::to_string(n) + " threads");
        CliRun join;
        join.arguments = JoinArguments(paths);
        join.runUnder = AsNobodyWithThreads(n);
        join.unsetEnvironment = {"ASAN_OPTIONS"};
        join.extraEnvironment = WithoutLeakCheck();
        const CliResult r = RunCli(join);
        ASSERT_TRUE(r.exited) << r.errorText;
        if (n == 1) {
            EXPECT_EQ(r.status, 1);
        }
        if (r.status == 0) {
            EXPECT_TRUE(FileExists(paths.front() + ".lofi"));
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errorText, kNoThread);
            EXPECT_EQ(NamesIn(dir.Folder()).size(), paths.size());
        }
        std::filesystem::remove(ToPath(paths.front() + ".lof"));
        std::filesystem::remove(ToPath(paths.front() + ".lofi"));
    }
}

TEST(ThreadLimitTest, AnExtractionGetsDoneOrFailsWithTheReason) {
    SKIP_UNLESS_THREADS_CAN_BE_LIMITED();
    TempDir dir;
    OpenToEveryone(dir);
    const std::vector<std::string> paths = WriteLargeThenSmall(dir, 3 * kMiB, 3);
    ASSERT_EQ(RunCli(JoinArguments(paths)).status, 0);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE("at most " + std::to_string(n) + " threads");
        TempDir out;
        OpenToEveryone(out);
        CliRun extract;
        extract.arguments = {"extract", "-q", "-C", out.Folder(), paths.front() + ".lofi"};
        extract.runUnder = AsNobodyWithThreads(n);
        extract.unsetEnvironment = {"ASAN_OPTIONS"};
        extract.extraEnvironment = WithoutLeakCheck();
        const CliResult r = RunCli(extract);
        ASSERT_TRUE(r.exited) << r.errorText;
        if (n == 1) {
            EXPECT_EQ(r.status, 1);
        }
        if (r.status == 0) {
            ExpectTargetsOf(paths, out);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errorText, kNoThread);
            EXPECT_EQ(TemporariesIn(out.Folder()), Names{});
        }
    }
}

} // namespace
} // namespace trevo::test
