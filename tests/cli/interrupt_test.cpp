// trevo-cli interrupted as scripts and servers interrupt it: timeout(1) and a hurried user
// send two signals at once, which must not cut the clean-up short; a third signal ends the
// program at once and still removes what it half wrote; a killed job leaves nothing that the
// next job in its folder does not remove; and Ctrl-C during the digest of a huge file ends
// the program without hashing the rest.
#include "cli_process.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Names = std::vector<std::string>;

namespace trevo::test {
namespace {

std::string SparseFile(TempDir& dir, const std::string& name, std::uintmax_t bytes) {
    const std::string path = dir.Path(name);
    WriteAll(path, "");
    fs::resize_file(ToPath(path), bytes);
    return path;
}

// Waits until the program can be interrupted and its job has begun (its log is there).
void WaitForTheJob(CliProcess& cli, const std::string& log) {
    ASSERT_TRUE(cli.Child().WaitUntilCatching(SIGINT, 20s)) << "the program never started";
    for (int i = 0; i < 2000 && !fs::exists(ToPath(log)); ++i)
        std::this_thread::sleep_for(10ms);
}

// The second signal of each pair comes 50 ms after the first, as timeout(1) sends one to the
// program and one to its process group, or as a user presses Ctrl-C twice.
class TwoSignals : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(TwoSignals, AbortTheJobAndStillRemoveWhatItHalfWrote) {
    TempDir dir;
    const std::string big = SparseFile(dir, "big.bin", std::uintmax_t{1} << 30);
    CliProcess cli({{"join", "--no-hash", "--log", big}});
    WaitForTheJob(cli, big + ".lof.log");
    cli.Child().Signal(GetParam().first);
    std::this_thread::sleep_for(50ms);
    cli.Child().Signal(GetParam().second);
    const CliResult r = cli.Wait(120s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 130);
    EXPECT_NE(r.errorText.find("interrupted"), std::string::npos) << r.errorText;
    EXPECT_EQ(NamesIn(dir.Folder()), (Names{"big.bin", "big.bin.lof.log"}));
}

#ifdef _WIN32
// Windows has no SIGTERM to send: two Ctrl+C events.
INSTANTIATE_TEST_SUITE_P(Pairs, TwoSignals, ::testing::Values(std::pair{SIGINT, SIGINT}));
#else
INSTANTIATE_TEST_SUITE_P(Pairs, TwoSignals,
                         ::testing::Values(std::pair{SIGINT, SIGINT}, std::pair{SIGTERM, SIGINT},
                                           std::pair{SIGTERM, SIGTERM}));
#endif

TEST(ForcedEndTest, AThirdSignalEndsAtOnceAndRemovesWhatItHalfWrote) {
    TempDir dir, out;
    const std::string big = SparseFile(dir, "big.bin", std::uintmax_t{3} << 30);
    CliProcess cli({{"split", "-n", "3", big, "-C", out.Folder(), "--log"}});
    WaitForTheJob(cli, out.Path("Split.log"));
    // Once the first part waits under its temporary name, the second is being written.
    for (int i = 0; i < 3000 && TemporariesIn(out.Folder()).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(TemporariesIn(out.Folder()).empty()) << "the first part never got done";
    for (int i = 0; i < 3; ++i)
        cli.Child().Signal(SIGINT);
    const CliResult r = cli.Wait(60s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(TemporariesIn(out.Folder()), Names{}) << r.errorText;
}

// A split's finished parts wait under temporary names for the last one: however many there
// are when the third signal comes, every one goes.
TEST(ForcedEndTest, RemovesEveryTemporaryOfASplitOfManyParts) {
    TempDir dir, out;
    const std::string file = SparseFile(dir, "many.bin", std::uintmax_t{1000} << 20);
    CliProcess cli({{"split", "-n", "1000", file, "-C", out.Folder(), "--log"}});
    WaitForTheJob(cli, out.Path("Split.log"));
    for (int i = 0; i < 30000 && TemporariesIn(out.Folder()).size() < 300; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_GE(TemporariesIn(out.Folder()).size(), 300u) << "the split never got that far";
    // Three presses of Ctrl-C in quick succession, each taken before the next.
    for (int i = 0; i < 3; ++i) {
        cli.Child().Signal(SIGINT);
        ASSERT_TRUE(cli.Child().WaitUntilTaken(SIGINT, 5s));
    }
    const CliResult r = cli.Wait(60s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 130);
    EXPECT_NE(r.errorText.find("forced to end"), std::string::npos) << r.errorText;
    EXPECT_EQ(TemporariesIn(out.Folder()).size(), 0u);
}

// kill -9, as a power cut: what had no name is gone with the process; what had one (a split's
// finished parts, which wait for the last) is removed by the next job in that folder.
TEST(KilledJobTest, LeavesNothingThatTheNextJobInItsFolderDoesNotRemove) {
    TempDir dir, out;
    const std::string big = SparseFile(dir, "big.bin", std::uintmax_t{1} << 30);
    {
        CliProcess join({{"join", "--no-hash", "--log", big}});
        WaitForTheJob(join, big + ".lof.log");
        std::this_thread::sleep_for(100ms);
        join.Child().Signal(SIGKILL);
        join.Wait(20s);
#ifdef _WIN32
        // Outputs there are written under temporary names from the start: the next job in
        // the folder removes those of the ended process.
        EXPECT_EQ(NamesIn(dir.Folder()).size(), 4u);
        EXPECT_EQ(TemporariesIn(dir.Folder()).size(), 2u);
        EXPECT_EQ(RunCli({"join", "--no-hash", dir.Write("small", "ab")}).status, 0);
        EXPECT_EQ(NamesIn(dir.Folder()),
                  (Names{"big.bin", "big.bin.lof.log", "small", "small.lof", "small.lofi"}));
#else
        EXPECT_EQ(NamesIn(dir.Folder()), (Names{"big.bin", "big.bin.lof.log"}));
#endif
    }
    const std::string huge = SparseFile(dir, "huge.bin", std::uintmax_t{3} << 30);
    CliProcess split({{"split", "-n", "3", huge, "-C", out.Folder(), "--log"}});
    WaitForTheJob(split, out.Path("Split.log"));
    for (int i = 0; i < 3000 && TemporariesIn(out.Folder()).empty(); ++i)
        std::this_thread::sleep_for(10ms);
    split.Child().Signal(SIGKILL);
    split.Wait(20s);
    ASSERT_FALSE(TemporariesIn(out.Folder()).empty()) << "the killed split left nothing to remove";
    const CliResult next =
        RunCli({"split", "-n", "2", dir.Write("small", "abcd"), "-C", out.Folder()});
    EXPECT_EQ(next.status, 0) << next.errorText;
    EXPECT_TRUE(TemporariesIn(out.Folder()).empty());
}

// The whole digest of this file would take a minute or more; an interrupted one stops after
// the block in hand.
TEST(InterruptedDigestTest, EndsWithoutHashingTheRest) {
    TempDir dir;
#ifdef _WIN32
    // The C++ library of mingw-w64 sizes no file past 32 GiB; that still takes half a minute.
    const std::string huge = SparseFile(dir, "huge.bin", std::uintmax_t{32} << 30);
#else
    const std::string huge = SparseFile(dir, "huge.bin", std::uintmax_t{64} << 30);
#endif
    CliProcess cli({{"join", "--log", huge}});
    WaitForTheJob(cli, huge + ".lof.log");
    std::this_thread::sleep_for(200ms);
    cli.Child().Signal(SIGINT);
    const CliResult r = cli.Wait(30s);
    ASSERT_TRUE(r.exited) << "the digest went on after the interrupt";
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(NamesIn(dir.Folder()), (Names{"huge.bin", "huge.bin.lof.log"}));
}

// Reading an index of 20 GiB takes many seconds: Ctrl-C is seen between its blocks, and the
// command ends as interrupted. The sparse file needs a file system that keeps holes (ext4,
// tmpfs), as the system's temporary folder does here.
class InterruptedIndexTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InterruptedIndexTest, EndsWithoutReadingTheRest) {
    TempDir dir, out;
    const std::string set = dir.Path("huge.lofi");
    WriteAll(set, "");
    fs::resize_file(ToPath(set), std::uintmax_t{20} << 30);
    WriteAll(dir.Path("huge.lof"), "");
    std::vector<std::string> args{GetParam(), set};
    const bool extract = std::string(GetParam()) == "extract";
    if (extract)
        args.insert(args.end(), {"-C", out.Folder(), "--log"});
    CliProcess cli({args});
    ASSERT_TRUE(cli.Child().WaitUntilCatching(SIGINT, 20s)) << "the program never started";
#ifdef _WIN32
    // Windows cannot tell when the program listens for Ctrl+C, and one sent before is lost;
    // under wine the read takes more than ten seconds, the start about one.
    std::this_thread::sleep_for(4s);
#endif
    cli.Child().Signal(SIGINT);
    const CliResult r = cli.Wait(120s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 130) << r.errorText;
    EXPECT_NE(r.errorText.find("interrupted"), std::string::npos) << r.errorText;
    EXPECT_EQ(r.output, "");
    if (extract) {
        // The reading was begun and never ended.
        const std::string log = ReadAll(out.Path("Extraction.log"));
        EXPECT_NE(log.find("] : Reading LOFi\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Ended reading"), std::string::npos) << log;
        EXPECT_NE(log.find("] : Split aborted\r\n"), std::string::npos) << log;
        EXPECT_EQ(NamesIn(out.Folder()), Names{"Extraction.log"});
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, InterruptedIndexTest,
                         ::testing::Values("list", "verify", "extract"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace trevo::test
