// What every job may touch: its log is written only into its own folder (a link or FIFO at
// the log's name is replaced, never followed or waited on), an input that is no regular file
// is refused before anything is written, a join killed while it names its files leaves a set
// that the next reader or join turns back into the earlier set or the new one, and a split
// that fails or runs beside another leaves one whole set of parts.
#include "extract/extract_engine.h"
#include "extract/lofix_reader.h"
#include "extract/verify_set.h"
#include "join/join_engine.h"
#include "split/rejoin.h"
#include "split/split_engine.h"

#include "file_faults.h"
#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "split_fixtures.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"
#ifndef _WIN32
#include "crash.h"
#endif

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace trevo::test {
namespace {

namespace fs = std::filesystem;

struct NoReport final : ExtractReport {
    void ClearInfo() override {}
    void AddInfoLine(const std::string&) override {}
};

JobResult Split(const std::string& input, const std::string& folder, int parts, bool log,
                bool manifest = false) {
    SplitRequest r = IntoParts(input, folder, parts);
    r.WriteLog = log;
    r.Manifest = manifest;
    RecordingJobControl jc;
    return SplitPlainFile(r, jc.SplitSlot());
}

#ifndef _WIN32

JobResult Join(const std::vector<std::string>& paths, bool lofx, bool log) {
    JoinRequest r;
    r.Paths = paths;
    r.Hashing = true;
    r.MakeLOFx = lofx;
    r.WriteLog = log;
    RecordingJobControl jc;
    return JoinFiles(r, jc.JoinSlot());
}

JobResult Extract(const std::string& set, const std::string& folder, bool log) {
    ExtractRequest r;
    r.Path = set;
    r.OutputFolder = folder;
    r.WriteLog = log;
    RecordingJobControl jc;
    NoReport report;
    return ExtractLOFix(r, jc.SplitSlot(), report);
}

// ---- Logs at odd names ----

enum class LogJob { Join, Extraction, Split };
enum class Odd { LinkOutside, Fifo, BrokenLink };

struct LogCase {
    LogJob job;
    Odd odd;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    static const char* const jobs[] = {"Join", "Extraction", "Split"};
    static const char* const odds[] = {"LinkOutside", "Fifo", "BrokenLink"};
    *os << jobs[static_cast<int>(c.job)] << odds[static_cast<int>(c.odd)];
}

class OddLogName : public ::testing::TestWithParam<LogCase> {};

TEST_P(OddLogName, IsReplacedByTheJobsOwnLogAndNothingOutsideIsWritten) {
    const LogCase c = GetParam();
    TempDir dir, outside;
    const std::string victim = outside.Write("victim", "keep me");
    const std::string a = dir.Write("a.txt", "first");
    const std::string out = dir.Folder() + "out/";
    fs::create_directory(ToPath(out));
    std::string set;
    if (c.job == LogJob::Extraction) {
        ASSERT_EQ(Join({a}, true, false).Outcome, JobOutcome::Finished);
        set = a + ".lofx";
    }
    const std::string log = c.job == LogJob::Join         ? a + ".lof.log"
                            : c.job == LogJob::Extraction ? out + "Extraction.log"
                                                          : out + "Split.log";
    switch (c.odd) {
    case Odd::LinkOutside:
        fs::create_symlink(ToPath(victim), ToPath(log));
        break;
    case Odd::Fifo:
        ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
        break;
    case Odd::BrokenLink:
        fs::create_symlink(ToPath(outside.Path("new")), ToPath(log));
        break;
    }

    JobResult result;
    switch (c.job) {
    case LogJob::Join:
        result = Join({a}, false, true);
        break;
    case LogJob::Extraction:
        result = Extract(set, out, true);
        break;
    case LogJob::Split:
        result = Split(a, out, 2, true);
        break;
    }
    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    EXPECT_FALSE(fs::is_symlink(ToPath(log)));
    EXPECT_TRUE(FileExists(log));
    const auto lines = LogMessages(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.job == LogJob::Join ? "Join done" : "Split done");
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_EQ(NamesIn(outside.Folder()), std::vector<std::string>{"victim"});
    EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
}

std::vector<LogCase> LogCases() {
    std::vector<LogCase> cases;
    for (LogJob job : {LogJob::Join, LogJob::Extraction, LogJob::Split})
        for (Odd odd : {Odd::LinkOutside, Odd::Fifo, Odd::BrokenLink})
            cases.push_back({job, odd});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Jobs, OddLogName, ::testing::ValuesIn(LogCases()));

// ---- Inputs that are no regular files ----

// A job whose input (or one of them) is made a FIFO or a link to /dev/zero; every one must be
// refused at once, naming it, with nothing written.
struct SpecialInputCase {
    const char* label;
    // Makes the files in dir and runs the job; answers its result and the special path.
    std::function<std::pair<JobResult, std::string>(TempDir& dir)> run;
};

void PrintTo(const SpecialInputCase& c, std::ostream* os) {
    *os << c.label;
}

std::string MakeFifo(const std::string& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
}

std::string MakeZeroLink(const std::string& path) {
    fs::create_symlink("/dev/zero", ToPath(path));
    return path;
}

const SpecialInputCase kSpecialInputs[] = {
    {"JoinWithAFifo",
     [](TempDir& dir) {
         const std::string special = MakeFifo(dir.Path("pipe"));
         return std::pair{Join({dir.Write("a.txt", "a"), special}, false, true), special};
     }},
    {"JoinWithDevZero",
     [](TempDir& dir) {
         const std::string special = MakeZeroLink(dir.Path("zero"));
         return std::pair{Join({special, dir.Write("a.txt", "a")}, true, true), special};
     }},
    {"ExtractionOfAFifoSet",
     [](TempDir& dir) {
         const std::string special = MakeFifo(dir.Path("set.lofx"));
         return std::pair{Extract(special, dir.Folder(), true), special};
     }},
    {"ExtractionWhoseDataFileIsAFifo",
     [](TempDir& dir) {
         const std::string a = dir.Write("a.txt", "a");
         Join({a}, false, false);
         fs::remove(ToPath(a + ".lof"));
         const std::string special = MakeFifo(a + ".lof");
         return std::pair{Extract(a + ".lofi", dir.Folder(), true), special};
     }},
    {"VerifyWhoseDataFileIsDevZero",
     [](TempDir& dir) {
         const std::string a = dir.Write("a.txt", "a");
         Join({a}, false, false);
         fs::remove(ToPath(a + ".lof"));
         const std::string special = MakeZeroLink(a + ".lof");
         RecordingJobControl jc;
         return std::pair{VerifySet({a + ".lofi"}, jc.SplitSlot(), [](const VerifiedEntry&) {}),
                          special};
     }},
    {"SplitOfAFifo",
     [](TempDir& dir) {
         const std::string special = MakeFifo(dir.Path("pipe"));
         return std::pair{Split(special, dir.Folder(), 2, true), special};
     }},
    {"RejoinWithAFifoPart",
     [](TempDir& dir) {
         WriteParts(dir, "f", {10, 10});
         const std::string special = MakeFifo(dir.Path("f.003"));
         RecordingJobControl jc;
         return std::pair{RejoinParts({dir.Path("f.001"), {}, false}, jc.SplitSlot()), special};
     }},
    {"RejoinWithAFifoChecksumList",
     [](TempDir& dir) {
         WriteParts(dir, "f", {10, 10});
         const std::string special = MakeFifo(dir.Path("f.md5"));
         RecordingJobControl jc;
         return std::pair{RejoinParts({dir.Path("f.001"), {}, false}, jc.SplitSlot()), special};
     }},
};

class SpecialInputTest : public ::testing::TestWithParam<SpecialInputCase> {};

TEST_P(SpecialInputTest, IsRefusedAtOnceNamingItAndNothingIsWritten) {
    TempDir dir;
    const auto [result, special] = GetParam().run(dir);
    const std::vector<std::string> before = NamesIn(dir.Folder());
    EXPECT_EQ(result.Outcome, JobOutcome::Refused);
    EXPECT_NE(result.RefusalMessage.find(special), std::string::npos) << result.RefusalMessage;
    EXPECT_NE(result.RefusalMessage.find("is not a regular file"), std::string::npos)
        << result.RefusalMessage;
    for (const std::string& name : NamesIn(dir.Folder()))
        EXPECT_TRUE(name.find(".log") == std::string::npos &&
                    name.find(".trevo-") == std::string::npos)
            << name;
}

INSTANTIATE_TEST_SUITE_P(Jobs, SpecialInputTest, ::testing::ValuesIn(kSpecialInputs),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Inputs that are missing ----

// A job whose input is missing is refused before it writes anything but its log: where the
// log is on, the log is opened as the job would open it and says why the job did not start.
struct MissingInputCase {
    const char* label;
    // Runs the job on a missing input in dir, the log on or off; answers its result, the
    // log's path and the first line that job gives its log.
    std::function<JobResult(TempDir& dir, bool log)> run;
    std::string logName;
    std::function<std::string(TempDir& dir)> firstLine;
};

void PrintTo(const MissingInputCase& c, std::ostream* os) {
    *os << c.label;
}

class MissingInputTest : public ::testing::TestWithParam<MissingInputCase> {};

TEST_P(MissingInputTest, IsRefusedAndOnlyTheLogSaysWhy) {
    const MissingInputCase& c = GetParam();
    for (const bool log : {true, false}) {
        SCOPED_TRACE(log ? "with log" : "without log");
        TempDir dir;
        const JobResult result = c.run(dir, log);
        EXPECT_EQ(result.Outcome, JobOutcome::Refused);
        EXPECT_NE(result.RefusalMessage.find("No such file or directory"), std::string::npos)
            << result.RefusalMessage;
        std::vector<std::string> expected = NamesIn(dir.Folder());
        std::erase(expected, c.logName);
        if (log) {
            ASSERT_TRUE(FileExists(dir.Path(c.logName)));
            EXPECT_EQ(LogMessages(dir.Path(c.logName)),
                      (std::vector<std::string>{c.firstLine(dir), result.RefusalMessage}));
        } else {
            EXPECT_FALSE(PathExists(dir.Path(c.logName)));
        }
        // Nothing else: no output, no temporary.
        EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
        for (const std::string& name : expected)
            EXPECT_TRUE(name == "a.txt" || name == "out") << name;
    }
}

const MissingInputCase kMissingInputs[] = {
    {"JoinOfAMissingSecondFile",
     [](TempDir& dir, bool log) {
         return Join({dir.Write("a.txt", "a"), dir.Path("gone.txt")}, false, log);
     },
     "a.txt.lof.log", [](TempDir& dir) { return "Start creating " + dir.Path("a.txt.lof"); }},
    {"LofxJoinOfAMissingFirstFile",
     [](TempDir& dir, bool log) {
         return Join({dir.Path("gone.txt"), dir.Write("a.txt", "a")}, true, log);
     },
     "gone.txt.lof.log", [](TempDir& dir) { return "Start creating " + dir.Path("gone.txt.lof"); }},
    {"ExtractionOfAMissingLofi",
     [](TempDir& dir, bool log) { return Extract(dir.Path("gone.lofi"), dir.Folder(), log); },
     "Extraction.log",
     [](TempDir& dir) {
         return "Start extracting : " + dir.Path("gone.lofi") + " into " + dir.Folder();
     }},
    {"ExtractionOfAMissingLofx",
     [](TempDir& dir, bool log) { return Extract(dir.Path("gone.lofx"), dir.Folder(), log); },
     "Extraction.log",
     [](TempDir& dir) {
         return "Start extracting : " + dir.Path("gone.lofx") + " into " + dir.Folder();
     }},
    {"SplitOfAMissingFile",
     [](TempDir& dir, bool log) { return Split(dir.Path("gone.bin"), dir.Folder(), 3, log); },
     "Split.log",
     [](TempDir& dir) {
         return "Start splitting " + dir.Path("gone.bin") + " into " + dir.Folder();
     }},
};

INSTANTIATE_TEST_SUITE_P(Jobs, MissingInputTest, ::testing::ValuesIn(kMissingInputs),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- A join killed while it names its files ----

class KilledJoin : public ::testing::TestWithParam<int> {};

TEST_P(KilledJoin, LeavesASetThatTheNextReaderOrJoinMakesWholeAgain) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "first file");
    const std::string b = dir.Write("b.txt", "second file");
    const std::string lof = a + ".lof";
    // The earlier set of that name.
    WriteAll(lof, "earlier data");
    WriteAll(lof + "i", "earlier index");
    // A join without hashing (the child process has none of the hashing threads).
    JoinRequest request;
    request.Paths = {a, b};
    request.Hashing = false;
    const bool died = RunUntilCommitStep(GetParam(), [&] {
        RecordingJobControl jc;
        JoinFiles(request, jc.JoinSlot());
    });
    // Reading the set puts it right first: the earlier set, or the new one, whole.
    std::vector<TFileIndex> entries;
    try {
        entries = ReadLOFixIndex(lof + "i").entries;
    } catch (const FileError&) {
    }
    const bool earlier = ReadAll(lof) == "earlier data" && ReadAll(lof + "i") == "earlier index";
    const bool fresh = entries.size() == 2 && ReadAll(lof) == "first filesecond file";
    EXPECT_TRUE(earlier || fresh);
    if (!died) {
        EXPECT_TRUE(fresh);
    }
    EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
    // And the next join writes its set as if nothing had happened.
    RecordingJobControl jc;
    EXPECT_EQ(JoinFiles(request, jc.JoinSlot()).Outcome, JobOutcome::Finished);
    EXPECT_EQ(ReadAll(lof), "first filesecond file");
    EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
}

// The commit of a pair whose names both exist: two moved aside, two put in place, two removed.
INSTANTIATE_TEST_SUITE_P(EachStep, KilledJoin, ::testing::Range(0, 7));

// A LOFx join over a set of the same name kept as LOF and LOFi, killed at each step of its
// commit: whichever of the set's files is read next, the names hold the earlier pair or the
// new LOFx, never both and never neither.
struct KilledLofxCase {
    const char* readFirst; // the file of the set that is read first after the kill
    int stopAt;
};

void PrintTo(const KilledLofxCase& c, std::ostream* os) {
    *os << c.readFirst << " step " << c.stopAt;
}

class KilledLofxJoin : public ::testing::TestWithParam<KilledLofxCase> {};

// The entries of the set file at path, none when it cannot be read.
std::size_t EntriesOf(const std::string& path) {
    try {
        return ReadLOFixIndex(path).entries.size();
    } catch (const FileError&) {
        return 0;
    }
}

TEST_P(KilledLofxJoin, LeavesTheEarlierPairOrTheLofxForTheNextReader) {
    const KilledLofxCase c = GetParam();
    TempDir dir;
    const std::string a = dir.Write("a.txt", "first file");
    const std::string b = dir.Write("b.txt", "second file");
    const std::string lof = a + ".lof";
    JoinRequest request;
    request.Paths = {b};
    request.Hashing = false;
    {
        RecordingJobControl jc;
        request.OutputBase = a;
        ASSERT_EQ(JoinFiles(request, jc.JoinSlot()).Outcome, JobOutcome::Finished);
    }
    const std::string earlierData = ReadAll(lof), earlierIndex = ReadAll(lof + "i");
    request.Paths = {a, b};
    request.MakeLOFx = true;
    const bool died = RunUntilCommitStep(c.stopAt, [&] {
        RecordingJobControl jc;
        JoinFiles(request, jc.JoinSlot());
    });
    // Reading the set puts it right first (a LOFx that is not there yet is read all the same).
    EntriesOf(dir.Path(c.readFirst));
    const bool earlier = !PathExists(a + ".lofx") && PathExists(lof) && PathExists(lof + "i") &&
                         ReadAll(lof) == earlierData && ReadAll(lof + "i") == earlierIndex;
    const bool fresh = !PathExists(lof) && !PathExists(lof + "i") && EntriesOf(a + ".lofx") == 2;
    EXPECT_TRUE(earlier || fresh) << "lofx " << PathExists(a + ".lofx") << ", lof "
                                  << PathExists(lof) << ", lofi " << PathExists(lof + "i");
    if (!died) {
        EXPECT_TRUE(fresh);
    }
    for (const std::string& name : TemporariesIn(dir.Folder()))
        EXPECT_EQ(name.find(".trevo-old-"), std::string::npos) << name;
    // The next join writes its LOFx as if nothing had happened.
    RecordingJobControl jc;
    EXPECT_EQ(JoinFiles(request, jc.JoinSlot()).Outcome, JobOutcome::Finished);
    EXPECT_EQ(EntriesOf(a + ".lofx"), 2u);
    EXPECT_FALSE(PathExists(lof));
    EXPECT_FALSE(PathExists(lof + "i"));
    EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
}

std::vector<KilledLofxCase> KilledLofxCases() {
    std::vector<KilledLofxCase> cases;
    // Two earlier files moved aside, the LOFx put in place, the two removed: five steps.
    for (const char* readFirst : {"a.txt.lofi", "a.txt.lofx"})
        for (int step = 0; step <= 5; ++step)
            cases.push_back({readFirst, step});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachStep, KilledLofxJoin, ::testing::ValuesIn(KilledLofxCases()));

#endif

// ---- Splits that fail, and splits at once ----

// The parts of an earlier split of a file named "x" into out: contents by number.
void WriteEarlierParts(TempDir& out, int count) {
    for (int i = 1; i <= count; ++i)
        out.Write("x.00" + std::to_string(i), "earlier part " + std::to_string(i));
}

void ExpectEarlierParts(TempDir& out, int count) {
    for (int i = 1; i <= count; ++i)
        EXPECT_TRUE(ReadAll(out.Path("x.00" + std::to_string(i))) ==
                    "earlier part " + std::to_string(i))
            << "part " << i;
}

TEST(ResplitTest, AFullDiskInTheMiddleLeavesTheEarlierSplitWhole) {
    TempDir in, out;
    const std::string input = in.Write("x", PatternBytes(5 * 100000));
    WriteEarlierParts(out, 5);
    FileFaults faults;
    faults.Fail(FileOperation::Write, "x.003", ENOSPC);
    EXPECT_THROW(Split(input, out.Folder(), 5, true), FileError);
    ExpectEarlierParts(out, 5);
    EXPECT_TRUE(TemporariesIn(out.Folder()).empty());
}

#ifdef __linux__
TEST(ResplitTest, ARealFullDiskLeavesTheEarlierSplitWhole) {
    TempDir in, out;
    TmpfsMount disk(out.Folder(), "size=256k");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << disk.Error();
    const std::string input = in.Write("x", PatternBytes(5 * 100000));
    WriteEarlierParts(out, 5);
    EXPECT_THROW(Split(input, out.Folder(), 5, false), FileError);
    ExpectEarlierParts(out, 5);
    EXPECT_TRUE(TemporariesIn(out.Folder()).empty());
}
#endif

TEST(ResplitTest, ACommitThatFailsHalfWayPutsTheEarlierSplitBack) {
    TempDir in, out;
    const std::string input = in.Write("x", PatternBytes(3000));
    WriteEarlierParts(out, 3);
    FileFaults faults;
    faults.Fail(FileOperation::Rename, "x.002", EIO);
    EXPECT_THROW(Split(input, out.Folder(), 3, false, true), FileError);
    ExpectEarlierParts(out, 3);
    EXPECT_EQ(NamesIn(out.Folder()), (std::vector<std::string>{"x.001", "x.002", "x.003"}));
}

TEST(ResplitTest, TwoSplitsAtOnceLeaveThePartsOfOne) {
    TempDir one, two, out;
    // Two files of the same name, cut into the same folder at the same time.
    const std::string a = one.Write("x", std::string(300000, 'a'));
    const std::string b = two.Write("x", std::string(300000, 'b'));
    for (int round = 0; round < 5; ++round) {
        std::thread first([&] { Split(a, out.Folder(), 3, false, true); });
        std::thread second([&] { Split(b, out.Folder(), 3, false, true); });
        first.join();
        second.join();
        const std::string joined =
            ReadAll(out.Path("x.001")) + ReadAll(out.Path("x.002")) + ReadAll(out.Path("x.003"));
        const bool whole = joined == std::string(300000, 'a') || joined == std::string(300000, 'b');
        EXPECT_TRUE(whole) << "round " << round;
        // The checksum list belongs to the same split as the parts.
        std::string partHash = Md5Of(std::string(100000, joined.front()));
        for (char& c : partHash)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(ReadAll(out.Path("x.md5")).find(partHash), std::string::npos);
        EXPECT_TRUE(TemporariesIn(out.Folder()).empty());
    }
}

// A checksum list or script of an earlier split that this split does not replace would call
// a correct set damaged: it is named; one that the split writes is replaced with the parts.
TEST(ResplitTest, FilesOfAnEarlierSplitThatStayAreNamed) {
    TempDir in, out;
    const std::string input = in.Write("x", PatternBytes(3000));
    for (const char* name : {"x.md5", "x.join.sh", "x.join.bat"})
        out.Write(name, "earlier");
    JobResult result = Split(input, out.Folder(), 3, true);
    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    const std::vector<std::string> expected{
        "x.md5 is left from an earlier split and does not describe these parts.",
        "x.join.sh is left from an earlier split and does not describe these parts.",
        "x.join.bat is left from an earlier split and does not describe these parts."};
    EXPECT_EQ(result.Notes, expected);
    auto log = LogMessages(out.Path("Split.log"));
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end() - 1), expected);

    result = Split(input, out.Folder(), 3, false, true);
    EXPECT_EQ(result.Notes, std::vector<std::string>(expected.begin() + 1, expected.end()));
    EXPECT_NE(ReadAll(out.Path("x.md5")), "earlier");
}

// An abort that comes once the outputs are being named changes nothing: the job is done, and
// says so (a script that sent SIGTERM then learns that the set was written).
TEST(AbortAfterCommitTest, TheJobEndsAsDone) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "join");
        TempDir dir;
        const std::string a = dir.Write("a.txt", "first");
        const std::string b = dir.Write("b.txt", "second");
        RecordingJobControl jc;
        const JobSlot slot = split ? JobSlot::Split : JobSlot::Join;
        bool asked = false;
        // The user's click arrives while the job's thread is in the first rename of the commit.
        const ScopedFaultHook hook([&](FileOperation op, const std::string&, std::int64_t) {
            if (op == FileOperation::Rename && !asked) {
                jc.Slot(slot).RequestAbort();
                asked = true;
            }
            return 0;
        });
        JobResult result;
        if (split) {
            SplitRequest r = IntoParts(a, dir.Folder(), 2);
            r.WriteLog = true;
            result = SplitPlainFile(r, jc.SplitSlot());
        } else {
            JoinRequest r;
            r.Paths = {a, b};
            r.WriteLog = true;
            result = JoinFiles(r, jc.JoinSlot());
        }
        ASSERT_TRUE(asked);
        EXPECT_EQ(result.Outcome, JobOutcome::Finished);
        const std::string done = split ? "Split done" : "Join done";
        EXPECT_EQ(jc.status, done);
        EXPECT_EQ(LogMessages(split ? dir.Path("Split.log") : a + ".lof.log").back(), done);
        EXPECT_TRUE(FileExists(split ? dir.Path("a.txt.002") : a + ".lofi"));
        EXPECT_EQ(jc.Caption(slot), split ? "Split" : "Join");
    }
}

} // namespace
} // namespace trevo::test
