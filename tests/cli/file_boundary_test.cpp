// trevo-cli at the edge of the file system, as a process: inputs that are no regular files
// are refused at once with status 2, a log never writes through a link, a file that changes
// while it is joined fails the join, a split leaves an earlier split's parts and files alone
// (and names them) and keeps them whole when it is interrupted or the disk fills, and a
// set that a killed join left half named is put right by the next command that reads it.
#include "cli_process.h"

#include "crash.h"
#include "join/join_engine.h"
#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace trevo::test {
namespace {

#ifndef _WIN32
// FIFOs, devices and links to them are the POSIX forms of inputs that are no regular files.
struct SpecialCase {
    const char* label;
    // Makes the files in dir; answers the command's arguments and the special file's path.
    std::function<std::pair<std::vector<std::string>, std::string>(TempDir& dir)> make;
};

void PrintTo(const SpecialCase& c, std::ostream* os) {
    *os << c.label;
}

std::string Fifo(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
}

std::string JoinedSet(TempDir& dir) {
    const std::string a = dir.Write("a.txt", "abc");
    EXPECT_EQ(RunCli({"join", a}).status, 0);
    return a;
}

const SpecialCase kSpecialCases[] = {
    {"JoinWithAFifo",
     [](TempDir& dir) {
         const std::string pipe = Fifo(dir.Path("pipe"));
         return std::pair{std::vector<std::string>{"join", dir.Write("a", "a"), pipe}, pipe};
     }},
    {"JoinWithDevZero",
     [](TempDir& dir) {
         const std::string zero = dir.Path("zero");
         fs::create_symlink("/dev/zero", zero);
         return std::pair{std::vector<std::string>{"join", "--log", zero}, zero};
     }},
    {"ListOfAFifo",
     [](TempDir& dir) {
         const std::string set = Fifo(dir.Path("set.lofx"));
         return std::pair{std::vector<std::string>{"list", set}, set};
     }},
    {"VerifyWithAFifoDataFile",
     [](TempDir& dir) {
         const std::string a = JoinedSet(dir);
         fs::remove(a + ".lof");
         return std::pair{std::vector<std::string>{"verify", a + ".lofi"}, Fifo(a + ".lof")};
     }},
    {"ExtractOfAFifoSet",
     [](TempDir& dir) {
         const std::string set = Fifo(dir.Path("set.lofi"));
         return std::pair{std::vector<std::string>{"extract", set, "--log"}, set};
     }},
    {"SplitOfAFifo",
     [](TempDir& dir) {
         const std::string pipe = Fifo(dir.Path("pipe"));
         return std::pair{std::vector<std::string>{"split", "-n", "2", pipe}, pipe};
     }},
    {"RejoinWithAFifoPart",
     [](TempDir& dir) {
         dir.Write("f.001", "0123456789");
         return std::pair{std::vector<std::string>{"rejoin", dir.Path("f.001")},
                          Fifo(dir.Path("f.002"))};
     }},
    {"RejoinWithAFifoChecksumList",
     [](TempDir& dir) {
         dir.Write("f.001", "0123456789");
         return std::pair{std::vector<std::string>{"rejoin", dir.Path("f.001")},
                          Fifo(dir.Path("f.md5"))};
     }},
};

class SpecialInputCommand : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialInputCommand, IsRefusedAtOnceWithStatus2NamingIt) {
    TempDir dir;
    const auto [args, special] = GetParam().make(dir);
    const std::vector<std::string> before = NamesIn(dir.Folder());
    CliProcess process({args});
    const CliResult r = process.Wait(20s);
    ASSERT_TRUE(r.exited) << "the command waited on the FIFO";
    EXPECT_EQ(r.status, 2) << r.errorText;
    EXPECT_NE(r.errorText.find(special + " is not a regular file"), std::string::npos)
        << r.errorText;
    EXPECT_EQ(NamesIn(dir.Folder()), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, SpecialInputCommand, ::testing::ValuesIn(kSpecialCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(LogCommandTest, ALinkAtTheLogsNameIsReplacedAndItsTargetKept) {
    TempDir dir, outside;
    const std::string victim = outside.Write("victim", "keep me");
    const std::string a = JoinedSet(dir);
    const std::string out = dir.Folder() + "out/";
    fs::create_directory(out);
    fs::create_symlink(victim, out + "Extraction.log");
    fs::create_symlink(victim, a + ".lof.log");
    fs::create_symlink(victim, out + "Split.log");
    EXPECT_EQ(RunCli({"extract", a + ".lofi", "-C", out, "--log"}).status, 0);
    EXPECT_EQ(RunCli({"join", a, "--log"}).status, 0);
    EXPECT_EQ(RunCli({"split", "-n", "2", a, "-C", out, "--log"}).status, 0);
    EXPECT_EQ(ReadAll(victim), "keep me");
    for (const std::string& log : {out + "Extraction.log", a + ".lof.log", out + "Split.log"}) {
        EXPECT_FALSE(fs::is_symlink(log)) << log;
        EXPECT_NE(ReadAll(log).find("Start "), std::string::npos) << log;
    }
}

// A file of /proc measures 0 bytes and yet reads as text: stored, its entry would say 0 bytes
// and its hash would be that of the text.
TEST(JoinChangeCommandTest, AFileThatDoesNotHoldWhatItMeasuresFailsTheJoin) {
    if (FileSizeOf("/proc/cpuinfo") != 0)
        GTEST_SKIP() << "/proc/cpuinfo has a size here";
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const CliResult r = RunCli({"join", a, "/proc/cpuinfo"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errorText.find("/proc/cpuinfo changed while it was being joined"),
              std::string::npos)
        << r.errorText;
    EXPECT_EQ(NamesIn(dir.Folder()), std::vector<std::string>{"a.txt"});
}

#endif // !_WIN32

// ---- Splits beside earlier ones ----

void WriteEarlierParts(TempDir& dir, int count) {
    for (int i = 1; i <= count; ++i)
        dir.Write("x.00" + std::to_string(i), "earlier part " + std::to_string(i));
}

bool EarlierPartsWhole(TempDir& dir, int count) {
    for (int i = 1; i <= count; ++i)
        if (ReadAll(dir.Path("x.00" + std::to_string(i))) != "earlier part " + std::to_string(i))
            return false;
    return true;
}

TEST(SplitBesideEarlierTest, PartsAndFilesOfAnEarlierSplitAreKeptAndNamed) {
    TempDir in, out;
    const std::string input = in.Write("x", PatternBytes(9000));
    WriteEarlierParts(out, 7);
    out.Write("x.md5", "earlier list");
    out.Write("x.join.sh", "earlier script");
    const CliResult r = RunCli({"split", "-n", "3", input, "-C", out.Folder(), "--quiet"});
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(r.errorText,
              "trevo-cli: Parts x.004 to x.007 of an earlier split remain and are not part of "
              "this one.\n"
              "trevo-cli: x.join.sh is left from an earlier split and does not describe these "
              "parts.\n");
    for (int i = 4; i <= 7; ++i)
        EXPECT_EQ(ReadAll(out.Path("x.00" + std::to_string(i))),
                  "earlier part " + std::to_string(i));
    // The checksum list was written anew, with the parts.
    EXPECT_NE(ReadAll(out.Path("x.md5")), "earlier list");
    EXPECT_EQ(ReadAll(out.Path("x.join.sh")), "earlier script");

    const CliResult without =
        RunCli({"split", "-n", "3", input, "-C", out.Folder(), "--no-manifest", "--quiet"});
    EXPECT_EQ(without.status, 0);
    EXPECT_NE(without.errorText.find("x.md5 is left from an earlier split"), std::string::npos)
        << without.errorText;
}

TEST(SplitBesideEarlierTest, AnInterruptedSplitLeavesTheEarlierPartsWhole) {
    TempDir in, out;
    // Large and sparse: the split is still writing when it is interrupted.
    const std::string input = in.Path("x");
    { std::ofstream(input, std::ios::binary); }
    fs::resize_file(input, 2ll << 30);
    WriteEarlierParts(out, 4);
    CliProcess split({{"split", "-n", "4", input, "-C", out.Folder()}});
    // Once the first part's temporary is there, the copy is under way.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (TemporariesIn(out.Folder()).empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(5ms);
    split.Child().Signal(SIGINT);
    const CliResult r = split.Wait(60s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 130) << r.errorText;
    EXPECT_TRUE(EarlierPartsWhole(out, 4));
    EXPECT_TRUE(TemporariesIn(out.Folder()).empty());
}

#ifndef _WIN32
TEST(SplitBesideEarlierTest, ASplitOnAFullDiskLeavesTheEarlierPartsWhole) {
    TempDir in, out;
    TmpfsMount disk(out.Folder(), "size=512k");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << disk.Error();
    const std::string input = in.Write("x", PatternBytes(4 * 200000));
    WriteEarlierParts(out, 4);
    const CliResult r = RunCli({"split", "-n", "4", input, "-C", out.Folder()});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(EarlierPartsWhole(out, 4));
    EXPECT_TRUE(TemporariesIn(out.Folder()).empty());
}

// ---- A join killed while it named its files ----

// Kills a join (in a child process of the test) before each step of its commit, then lets
// trevo-cli read the set: it sees the earlier set or the new one whole, never a mixture.
TEST(KilledJoinCommandTest, TheNextCommandReadsAWholeSet) {
    for (int step = 0; step < 6; ++step) {
        SCOPED_TRACE("killed before step " + std::to_string(step));
        TempDir dir;
        const std::string a = dir.Write("a.txt", "first");
        const std::string b = dir.Write("b.txt", "second");
        const std::string earlier = dir.Write("old.txt", "earlier");
        // The earlier set: one entry, old.txt.
        JoinRequest request;
        request.Paths = {earlier};
        request.Hashing = false;
        request.OutputBase = a;
        {
            RecordingJobControl jc;
            ASSERT_EQ(JoinFiles(request, jc.JoinSlot()).Outcome, JobOutcome::Finished);
        }
        request.Paths = {a, b};
        EXPECT_TRUE(RunUntilCommitStep(step, [&] {
            RecordingJobControl jc;
            JoinFiles(request, jc.JoinSlot());
        }));
        const CliResult r = RunCli({"list", a + ".lofi"});
        EXPECT_EQ(r.status, 0) << r.errorText;
        const bool old =
            r.output.find("old.txt") != std::string::npos && ReadAll(a + ".lof") == "earlier";
        const bool fresh =
            r.output.find("b.txt") != std::string::npos && ReadAll(a + ".lof") == "firstsecond";
        EXPECT_TRUE(old || fresh) << r.output;
        EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
    }
}
#endif // !_WIN32

} // namespace
} // namespace trevo::test
