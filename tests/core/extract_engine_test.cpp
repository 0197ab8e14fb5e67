// The extraction engine: targets and their bytes, the report lines, statuses, bars and
// log of a run, aborts, the start checks, and how I/O failures and short data end.
#include "extract/extract_engine.h"

#include "fault_contract.h"
#include "file_faults.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"
#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "text/texts.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace trevo::test {
namespace {

using Lines = std::vector<std::string>;
constexpr std::int64_t kMiB = 1024 * 1024;

// The names in a folder, sorted.
Lines FilesIn(const std::string& folder) {
    Lines names;
    for (const auto& e : std::filesystem::directory_iterator(ToPath(folder)))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ExtractTest : public ::testing::Test {
  protected:
    JobResult Run(const std::string& path, bool writeLog, bool checkHashes) {
        return Start(path, out.Folder(), writeLog, checkHashes);
    }
    // The Split button on the LOF page: the output folder as the window chooses it.
    JobResult Start(const std::string& path, const std::string& outputPathText, bool writeLog,
                    bool checkHashes) {
        const ExtractRequest request{path, ExtractionOutputFolder(outputPathText, path), writeLog,
                                     checkHashes};
        return ExtractLOFix(request, jc.SplitSlot(), report);
    }
    std::string Target(const std::string& name) const { return ReadAll(out.Path(name)); }
    std::string LogPath() const { return out.Path("Extraction.log"); }
    // The slot is back at rest: not running, button enabled, side controls enabled, bars at
    // 0. After a finished run the click handler, not the engine, restores the caption.
    void ExpectIdle(bool idleCaption = true) const {
        EXPECT_FALSE(jc.Slot(JobSlot::Split).IsRunning());
        if (idleCaption) {
            EXPECT_EQ(jc.Caption(JobSlot::Split), "Split");
        }
        EXPECT_TRUE(jc.ButtonEnabled(JobSlot::Split));
        EXPECT_TRUE(jc.splitControlsEnabled);
        EXPECT_EQ(jc.Panel().BarPosition(Bar::CurrentFile), 0);
        EXPECT_EQ(jc.Panel().BarPosition(Bar::AllFiles), 0);
    }

    TempDir src;
    TempDir out;
    RecordingJobControl jc;
    Lines info{"old extraction info"};
    struct LinesReport final : ExtractReport {
        explicit LinesReport(Lines& lines) : lines_(lines) {}
        void ClearInfo() override { lines_.clear(); }
        void AddInfoLine(const std::string& line) override { lines_.push_back(line); }
        Lines& lines_;
    } report{info};
};

class ExtractKindTest : public ExtractTest, public ::testing::WithParamInterface<bool> {
  protected:
    // Writes the set as a LOFx (parameter true) or as LOFi + LOF.
    std::string Write(const LofSet& set, const std::string& base = "set.txt") {
        return GetParam() ? WriteLofx(src, base + ".lofx", set)
                          : WriteLofiSet(src, base + ".lofi", set);
    }
    const char* Reading() const { return GetParam() ? "Reading LOFx" : "Reading LOFi"; }
};

TEST_P(ExtractKindTest, CopiesEverySizeExactly) {
    // Block boundaries of the progress unit (2048) and of the copy buffer (1 MiB).
    const std::vector<std::int64_t> sizes{0, 2048, 2049, 100, 3 * kMiB + 5};
    std::vector<FixtureEntry> entries;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        entries.push_back(
            Hashed("f" + std::to_string(i),
                   PatternBytes(static_cast<std::size_t>(sizes[i]), unsigned(i + 1))));
    const std::string path = Write(BuildLofSet(entries));

    Run(path, false, true);

    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"[1]f0", "[2]f1", "[3]f2", "[4]f3", "[5]f4"}));
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(Target("[" + std::to_string(i + 1) + "]f" + std::to_string(i)), entries[i].bytes)
            << "entry " << i + 1;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        EXPECT_NE(std::find(info.begin(), info.end(), "Correct hash for : f" + std::to_string(i)),
                  info.end());
    EXPECT_EQ(jc.statuses,
              (Lines{Reading(), "Extracting file [1 of 5]", "Extracting file [2 of 5]",
                     "Extracting file [3 of 5]", "Extracting file [4 of 5]",
                     "Extracting file [5 of 5]", "Hashing 1 of 5", "Hashing 2 of 5",
                     "Hashing 3 of 5", "Hashing 4 of 5", "Hashing 5 of 5", "Split done"}));

    // The current-file bar counts 2048-byte units of the file being copied, and reaches the
    // end of each file (it may move in larger steps than a unit).
    const auto& maxima = jc.barMaxima[RecordingJobControl::BarIndex(Bar::CurrentFile)];
    EXPECT_NE(std::find(maxima.begin(), maxima.end(), 1536), maxima.end());
    const auto& positions = jc.barPositions[RecordingJobControl::BarIndex(Bar::CurrentFile)];
    EXPECT_NE(std::find(positions.begin(), positions.end(), 1536), positions.end());
    // The all-files bar starts at 1 and ends full before FinishJob puts it back to 0.
    const auto& all = jc.barPositions[RecordingJobControl::BarIndex(Bar::AllFiles)];
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], 5);
    EXPECT_EQ(all.back(), 0);
    ExpectIdle(false);
}

TEST_P(ExtractKindTest, ReportsEachEntryAndItsHash) {
    // Same names apart by position, folder parts dropped from the target only, a dropped
    // record that takes no number, a lowercase stored digest that does not match.
    const LofSet set =
        BuildLofSet({Hashed("x", "first"), Hashed("junk", "").WithMarker("XXXX"),
                     Hashed("x", "second"), Hashed("a/b.txt", "abc"), Hashed("c\\d.txt", ""),
                     FixtureEntry("low", "abc", "900150983cd24fb0d6963f7d28e17f72")});
    const std::string path = Write(set);

    Run(path, false, true);

    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"[1]x", "[2]x", "[3]b.txt", "[4]d.txt", "[5]low"}));
    EXPECT_EQ(Target("[1]x"), "first");
    EXPECT_EQ(Target("[2]x"), "second");
    EXPECT_EQ(Target("[3]b.txt"), "abc");
    EXPECT_EQ(Target("[4]d.txt"), "");
    const std::string abc = "900150983CD24FB0D6963F7D28E17F72";
    const std::string empty = "D41D8CD98F00B204E9800998ECF8427E";
    // A name written under another name is reported under the name written, and said so.
    EXPECT_EQ(info, (Lines{"x [1 of 5] extracted.",
                           "x [2 of 5] extracted.",
                           "The name [3]a/b.txt cannot be a file name as it is; the file was "
                           "written as [3]b.txt.",
                           "b.txt [3 of 5] extracted.",
                           "The name [4]c\\d.txt cannot be a file name as it is; the file was "
                           "written as [4]d.txt.",
                           "d.txt [4 of 5] extracted.",
                           "low [5 of 5] extracted.",
                           "---Checking Hashes---",
                           "Correct hash for : x",
                           "LOFi hash : " + Md5Of("first"),
                           "Extracted file hash : " + Md5Of("first"),
                           "Correct hash for : x",
                           "LOFi hash : " + Md5Of("second"),
                           "Extracted file hash : " + Md5Of("second"),
                           "Correct hash for : b.txt",
                           "LOFi hash : " + abc,
                           "Extracted file hash : " + abc,
                           "Correct hash for : d.txt",
                           "LOFi hash : " + empty,
                           "Extracted file hash : " + empty,
                           "WRONG HASH for : low",
                           "LOFi hash : 900150983cd24fb0d6963f7d28e17f72",
                           "Extracted file hash : " + abc,
                           "1 of 5 files failed the check: [5]low."}));
}

TEST_P(ExtractKindTest, WritesTheLogInOrder) {
    const LofSet set = BuildLofSet({Hashed("a.txt", "abc"), Unhashed("b.txt", "bb")});
    const std::string path = Write(set);
    // An earlier log and an earlier target are replaced, not appended to.
    WriteAll(LogPath(), std::string(5000, 'L'));
    WriteAll(out.Path("[1]a.txt"), std::string(5000, 'T'));

    Run(path, true, true);

    const std::string folder = out.Folder();
    const std::string ended = GetParam() ? "Ended reading LOFx" : "Ended reading LOFi";
    EXPECT_EQ(
        LogMessages(LogPath()),
        (Lines{"Start extracting : " + path + " into " + folder, Reading(), ended,
               "Start extracting : a.txt [1 of 2]", "File : a.txt extracted.",
               "Start extracting : b.txt [2 of 2]", "File : b.txt extracted.",
               "Calculating hash key for the file : a.txt [1 of 2]", "Correct hash for : a.txt",
               "LOFi hash : 900150983CD24FB0D6963F7D28E17F72 - Extracted file hash : "
               "900150983CD24FB0D6963F7D28E17F72",
               "Can not check the hash because the LOFi did not contain any information.",
               "Split done"}));
    EXPECT_EQ(Target("[1]a.txt"), "abc");
    EXPECT_EQ(info, (Lines{"a.txt [1 of 2] extracted.", "b.txt [2 of 2] extracted.",
                           "---Checking Hashes---", "Correct hash for : a.txt",
                           "LOFi hash : 900150983CD24FB0D6963F7D28E17F72",
                           "Extracted file hash : 900150983CD24FB0D6963F7D28E17F72",
                           "Can not check the hash because the LOFi did not contain any "
                           "information."}));
}

TEST_P(ExtractKindTest, SetWithoutHashesComputesNoDigest) {
    const std::string path =
        Write(BuildLofSet({Unhashed("a", "1"), Unhashed("b", ""), Unhashed("c", "333")}));
    Run(path, false, true);
    const std::string cannot =
        "Can not check the hash because the LOFi did not contain any information.";
    EXPECT_EQ(info,
              (Lines{"a [1 of 3] extracted.", "b [2 of 3] extracted.", "c [3 of 3] extracted.",
                     "---Checking Hashes---", cannot, cannot, cannot}));
    for (const auto& s : jc.statuses)
        EXPECT_EQ(s.rfind("Hashing", 0), std::string::npos) << s;
}

TEST_P(ExtractKindTest, HashCheckOffAddsNoCheckLines) {
    const std::string path = Write(BuildLofSet({FixtureEntry("a", "abc", "WRONG")}));
    Run(path, false, false);
    EXPECT_EQ(info, (Lines{"a [1 of 1] extracted."}));
    EXPECT_EQ(jc.status, "Split done");
}

// No join writes a set of no entries: what remains of one is a damaged set.
TEST_P(ExtractKindTest, EmptySetWritesNothingAndIsDamaged) {
    const std::string path = Write(BuildLofSet({}));
    const JobResult result = Run(path, false, true);
    EXPECT_TRUE(FilesIn(out.Folder()).empty());
    EXPECT_EQ(info,
              (Lines{"The index is damaged after entry 0; the entries after it were not read.",
                     "---Checking Hashes---", "The index is damaged; no entry could be read."}));
    EXPECT_EQ(result.FailedCheck, "The index is damaged; no entry could be read.");
    EXPECT_EQ(jc.status, "Split done");
}

TEST_P(ExtractKindTest, AbortDuringSecondEntryKeepsTheWholeTargetsOnly) {
    const LofSet set =
        BuildLofSet({Hashed("one", PatternBytes(100, 1)), Hashed("two", PatternBytes(3 * kMiB, 2)),
                     Hashed("three", PatternBytes(10, 3))});
    const std::string path = Write(set);
    // The click arrives while entry 2 is being copied: its copy waits after the first block
    // until the abort has been asked for.
    WriteGate gate("[2]two", static_cast<std::int64_t>(kCopyBlockSize));
    AbortAtGate(jc, JobSlot::Split, gate);

    Run(path, true, true);

    // The target cut short by the abort is removed rather than left to pass for the file.
    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"Extraction.log", "[1]one"}));
    EXPECT_EQ(Target("[1]one"), PatternBytes(100, 1));
    EXPECT_EQ(info, (Lines{"one [1 of 3] extracted."}));
    EXPECT_EQ(jc.status, "Split aborted");
    EXPECT_EQ(LogMessages(LogPath()).back(), "Split aborted");
    ExpectIdle();
}

TEST_P(ExtractKindTest, AbortWhileReadingTheIndexExtractsNothing) {
    const std::string path = Write(BuildLofSet({Hashed("a", "abc")}));
    jc.onPump = [](RecordingJobControl& c) { c.Slot(JobSlot::Split).RequestAbort(); };
    Run(path, false, true);
    EXPECT_TRUE(FilesIn(out.Folder()).empty());
    EXPECT_TRUE(info.empty());
    EXPECT_EQ(jc.statuses, (Lines{Reading(), "Split aborted"}));
}

// An index of gigabytes takes many seconds to read: the abort is seen between its blocks,
// and the reading stops there rather than at the index's end.
TEST_P(ExtractKindTest, AbortWhileAHugeIndexIsReadStopsTheReading) {
    const std::string path =
        WriteSparseIndexSet(src, GetParam() ? "huge.lofx" : "huge.lofi", std::uintmax_t{4} << 30);
    jc.onPump = [](RecordingJobControl& c) {
        if (c.pumps == 3)
            c.Slot(JobSlot::Split).RequestAbort();
    };
    const JobResult result = Run(path, true, true);
    EXPECT_EQ(result.Outcome, JobOutcome::Aborted);
    EXPECT_LE(jc.pumps, 4) << "the index was read on after the abort";
    EXPECT_EQ(FilesIn(out.Folder()), Lines{"Extraction.log"});
    // The reading did not end: the log says it began, and that the job was aborted.
    EXPECT_EQ(LogMessages(LogPath()), (Lines{"Start extracting : " + path + " into " + out.Folder(),
                                             Reading(), "Split aborted"}));
    EXPECT_EQ(jc.statuses, (Lines{Reading(), "Split aborted"}));
    ExpectIdle();
}

// The start checks and the job work from one reading of the index.
TEST_P(ExtractKindTest, ReadsTheIndexOnce) {
    const std::string path = Write(BuildLofSet({Hashed("a", "abc"), Hashed("b", "de")}));
    int opened = 0;
    const ScopedFaultHook hook([&](FileOperation operation, const std::string& file, std::int64_t) {
        if (operation == FileOperation::Open && file == path)
            ++opened;
        return 0;
    });
    const JobResult result = Run(path, true, true);
    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    EXPECT_EQ(ReadAll(out.Path("[2]b")), "de");
    // A LOFx is opened once more, for its data.
    EXPECT_EQ(opened, GetParam() ? 2 : 1);
}

TEST_P(ExtractKindTest, AbortDuringHashCheckKeepsEarlierVerdicts) {
    const std::string path =
        Write(BuildLofSet({Hashed("a", "1"), Hashed("b", "22"), Hashed("c", "333")}));
    AbortOnStatus(jc, JobSlot::Split, "Hashing 1 of 3");
    Run(path, false, true);
    // Entry 1's digest was running when the click came: it is dropped, as are the rest.
    EXPECT_EQ(info, (Lines{"a [1 of 3] extracted.", "b [2 of 3] extracted.",
                           "c [3 of 3] extracted.", "---Checking Hashes---"}));
    EXPECT_EQ(Target("[3]c"), "333");
    EXPECT_EQ(jc.status, "Split aborted");
}

// A data area shorter than the index promises: the run goes on, the targets from there on
// are short or empty, and each short one says so in the report and the log.
TEST_P(ExtractKindTest, ShortDataIsReportedPerTarget) {
    LofSet set = BuildLofSet({Hashed("a", PatternBytes(100, 1)), Hashed("b", PatternBytes(5000, 2)),
                              Hashed("c", PatternBytes(10, 3)), Hashed("d", "")});
    set.data.resize(100 + 3000);
    const std::string path = Write(set);

    Run(path, true, true);

    EXPECT_EQ(Target("[1]a"), PatternBytes(100, 1));
    // In a LOFx the index follows the data: none of its bytes may end up in a target.
    EXPECT_EQ(Target("[2]b"), PatternBytes(5000, 2).substr(0, 3000));
    EXPECT_EQ(Target("[3]c"), "");
    EXPECT_EQ(Target("[4]d"), "");
    const std::string shortB = "[2]b is short: the data file held only 3000 of its 5000 bytes.";
    const std::string shortC = "[3]c is short: the data file held only 0 of its 10 bytes.";
    EXPECT_EQ(
        Lines(info.begin(), info.begin() + 7),
        (Lines{"a [1 of 4] extracted.", "b [2 of 4] extracted.", shortB, "c [3 of 4] extracted.",
               shortC, "d [4 of 4] extracted.", "---Checking Hashes---"}));
    EXPECT_NE(std::find(info.begin(), info.end(), "WRONG HASH for : b"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "WRONG HASH for : c"), info.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "Correct hash for : d"), info.end());
    const Lines log = LogMessages(LogPath());
    const auto at = std::find(log.begin(), log.end(), "File : b extracted.");
    ASSERT_NE(at, log.end());
    EXPECT_EQ(*(at + 1), shortB);
    EXPECT_NE(std::find(log.begin(), log.end(), shortC), log.end());
    EXPECT_EQ(jc.status, "Split done");
    // The status still says done; the summary says what failed, last in report and log.
    const std::string summary = "2 of 4 files failed the check: [2]b, [3]c.";
    EXPECT_EQ(info.back(), summary);
    EXPECT_EQ(log[log.size() - 2], summary);
    EXPECT_EQ(log.back(), "Split done");
}

TEST_P(ExtractKindTest, FailedChecksAreSummedUpAndReturned) {
    const LofSet set =
        BuildLofSet({Hashed("a", "aaa"), FixtureEntry("b", "bbb", Md5Of("xxx")), Hashed("c", "ccc"),
                     FixtureEntry("d", "ddd", Md5Of("yyy")), Hashed("e", "eee")});
    for (const bool check : {true, false}) {
        SCOPED_TRACE(check ? "check on" : "check off");
        const JobResult result = Run(Write(set), true, check);
        EXPECT_EQ(result.Outcome, JobOutcome::Finished);
        // Without the check, wrong bytes cannot be told; nothing is claimed about them.
        EXPECT_EQ(result.FailedCheck, check ? "2 of 5 files failed the check: [2]b, [4]d." : "");
        EXPECT_EQ(jc.status, "Split done");
    }
}

// A damaged index ends the list early: what came before is extracted, and the damage is
// said and counted as a failed check.
TEST_P(ExtractKindTest, DamagedIndexIsSaidAndCounted) {
    LofSet set = BuildLofSet({Hashed("a", "abc"), Hashed("b", "defg")});
    // The second record's name length: 2^40, or below zero.
    for (const std::int64_t bad : {std::int64_t{1} << 40, std::int64_t{-5}}) {
        SCOPED_TRACE(bad);
        LofSet damaged = set;
        const std::size_t second = kEntryHeaderSize + 2; // after "a" and its zero
        for (int i = 0; i < 8; ++i)
            damaged.index[second + 44 + i] = static_cast<char>((bad >> (8 * i)) & 0xFF);
        const JobResult result = Run(Write(damaged), true, true);
        EXPECT_EQ(Target("[1]a"), "abc");
        const std::string line =
            "The index is damaged after entry 1; the entries after it were not read.";
        EXPECT_EQ(info.front(), line);
        EXPECT_NE(std::find(info.begin(), info.end(), "Correct hash for : a"), info.end());
        EXPECT_EQ(result.FailedCheck, "The index is damaged; the 1 files read passed the check.");
        const Lines log = LogMessages(LogPath());
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end());
    }
}

// Control characters in a stored name never reach a file name, a log line or a report line
// as they are: a line feed cannot forge log lines, an escape cannot reach a terminal.
TEST_P(ExtractKindTest, ControlCharactersInNamesAreReplacedAndEscaped) {
    const std::string name = "a\nb\x1b[31m\x7f.txt";
    const std::string path = Write(BuildLofSet({Hashed(name, "abc")}));
    Run(path, true, true);
    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"Extraction.log", "[1]a_b_[31m_.txt"}));
    // The report says what name the file took, and names it so from then on.
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[0], "The name [1]a\\nb\\x1b[31m\\x7f.txt cannot be a file name as it is; the "
                       "file was written as [1]a_b_[31m_.txt.");
    const std::string shown = "a_b_[31m_.txt";
    EXPECT_EQ(info[1], shown + " [1 of 1] extracted.");
    EXPECT_NE(std::find(info.begin(), info.end(), "Correct hash for : " + shown), info.end());
    const std::string log = ReadAll(LogPath());
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::count(log.begin(), log.end(), '\r'))
        << "every line feed ends a line of its own";
    EXPECT_NE(log.find("File : " + shown + " extracted."), std::string::npos);
}

// A stored name that fits the file system alone no longer fits with "[k]" in front: the
// target keeps its number and extension and is shortened, and the entries after it follow.
TEST_P(ExtractKindTest, NameTooLongForTheFileSystemIsShortened) {
    const std::string longName = std::string(246, 'n') + ".tar.gz"; // 253 bytes
    const std::string greek = std::string(120, 'g') + "\xCE\xB1\xCE\xB2\xCE\xB3" +
                              std::string(120, 'h') +
                              ".txt"; // 250 bytes, a 2-byte letter at the cut
    const std::string path = Write(
        BuildLofSet({Hashed(longName, "one"), Hashed(greek, "two"), Hashed("after", "three")}));
    const JobResult result = Run(path, true, true);
    const Lines names = FilesIn(out.Folder());
    ASSERT_EQ(names.size(), 4u);
    for (const std::string& n : names)
        EXPECT_LE(n.size(), 255u) << n;
    // The extension kept, the stem cut to fit: 255 bytes in all.
    const std::string first = "[1]" + std::string(246, 'n') + ".ta.gz";
    EXPECT_EQ(Target(first), "one");
    EXPECT_EQ(Target("[3]after"), "three");
    EXPECT_EQ(result.FailedCheck, "");
    EXPECT_NE(std::find(info.begin(), info.end(),
                        "The name [1]" + longName +
                            " is too long for the file system; the file was written as " + first +
                            "."),
              info.end());
    // The second name is cut on a character boundary.
    for (const std::string& n : names)
        if (n.rfind("[2]", 0) == 0) {
            EXPECT_EQ(Target(n), "two");
            EXPECT_EQ(n.substr(n.size() - 4), ".txt");
        }
}

// An entry whose target the file system refuses by name is said and counted; the entries
// after it are extracted all the same.
TEST_P(ExtractKindTest, EntryThatCannotBeWrittenDoesNotStopTheOthers) {
    std::filesystem::create_directory(ToPath(out.Path("[2]b")));
    std::filesystem::create_directory(ToPath(out.Path("[2]b/inside")));
    const std::string path = Write(
        BuildLofSet({Hashed("a", "aaa"), Hashed("b", PatternBytes(5000)), Hashed("c", "ccc")}));
    const JobResult result = Run(path, true, true);
    EXPECT_EQ(Target("[1]a"), "aaa");
    EXPECT_EQ(Target("[3]c"), "ccc");
    EXPECT_TRUE(IsDirectory(out.Path("[2]b")));
    EXPECT_EQ(TemporariesIn(out.Folder()), Lines{});
    ASSERT_EQ(std::count_if(info.begin(), info.end(),
                            [](const std::string& l) {
                                return l.rfind("[2]b could not be written: ", 0) == 0;
                            }),
              1);
    EXPECT_EQ(result.FailedCheck, "1 of 3 files failed the check: [2]b.");
    EXPECT_NE(std::find(info.begin(), info.end(), "Correct hash for : c"), info.end());
}

// Files that were there before the job are never damaged by an abort: a target being
// written is a temporary until it is whole.
TEST_P(ExtractKindTest, AbortKeepsAnEarlierFileOfTheTargetsName) {
    const std::string earlier = PatternBytes(7000, 9);
    WriteAll(out.Path("[2]two"), earlier);
    const std::string path = Write(BuildLofSet(
        {Hashed("one", "1"), Hashed("two", PatternBytes(3 * kMiB, 2)), Hashed("3", "3")}));
    AbortOnStatus(jc, JobSlot::Split, "Extracting file [2 of 3]");
    EXPECT_EQ(Run(path, false, true).Outcome, JobOutcome::Aborted);
    EXPECT_TRUE(Target("[2]two") == earlier);
    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"[1]one", "[2]two"}));
}

// The check reads each target at most once: a large target's digest, started as soon as it
// is written, is the one the check compares; a small target's digest is taken from the bytes
// written, which are never read back.
TEST_P(ExtractKindTest, CheckReadsEachTargetOnce) {
    const std::string big = PatternBytes(3 * kMiB, 5);
    const std::string path =
        Write(BuildLofSet({Hashed("big", big), Hashed("small", "abc"), Hashed("big2", big)}));
    // A large target is opened twice by its name: once to be written (the hook sees outputs
    // by their final names) and once to be read for its digest; a small one only to be
    // written.
    std::mutex lock;
    std::map<std::string, int> opened;
    JobResult result;
    {
        const ScopedFaultHook hook(
            [&](FileOperation operation, const std::string& file, std::int64_t) {
                if (operation == FileOperation::Open) {
                    std::lock_guard guard(lock);
                    ++opened[ToPath(file).filename().string()];
                }
                return 0;
            });
        result = Run(path, false, true);
    }
    EXPECT_EQ(result.FailedCheck, "");
    EXPECT_EQ(opened["[1]big"], 2);
    EXPECT_EQ(opened["[2]small"], 1);
    EXPECT_EQ(opened["[3]big2"], 2);
}

// With original names the targets are the stored names, made as the numbered names are
// (folder parts dropped, control characters replaced) but without the number; the hash
// check reads those files.
TEST_P(ExtractKindTest, OriginalNamesWriteTheStoredNames) {
    const std::string path = Write(BuildLofSet({Hashed("dir/a.txt", "aaa"),
                                                Hashed("b\x01"
                                                       "c",
                                                       PatternBytes(3000)),
                                                Hashed("win\\d", "ddd")}));
    ExtractRequest request{path, out.Folder(), true, true};
    request.OriginalNames = true;
    EXPECT_EQ(ExtractTargetName(1, "dir/a.txt", true), "a.txt");
    EXPECT_EQ(ExtractTargetPath(out.Folder(), 2,
                                "b\x01"
                                "c",
                                true),
              out.Path("b_c"));

    const JobResult result = ExtractLOFix(request, jc.SplitSlot(), report);

    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    EXPECT_EQ(result.FailedCheck, "");
    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"Extraction.log", "a.txt", "b_c", "d"}));
    EXPECT_EQ(Target("a.txt"), "aaa");
    EXPECT_EQ(Target("b_c"), PatternBytes(3000));
    EXPECT_EQ(Target("d"), "ddd");
    // Reported under the names written.
    for (const char* shown : {"a.txt", "b_c", "d"})
        EXPECT_NE(std::find(info.begin(), info.end(), std::string("Correct hash for : ") + shown),
                  info.end())
            << shown;
}

// A stored name may hold characters that Windows file names cannot hold, which there would
// address an alternate data stream or fail; elsewhere they are ordinary.
TEST_P(ExtractKindTest, NamesAreMadeSafeForTheSystemTheyAreWrittenOn) {
    const std::string path = Write(BuildLofSet(
        {Hashed("a<b>c:d\"e|f?g*h.txt", "one"), Hashed("name. ", "two"), Hashed("nul", "three")}));
    const JobResult result = Run(path, false, true);
    EXPECT_EQ(result.FailedCheck, "");
    // Reported under the names written, as every other name made safe.
#ifdef _WIN32
    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"[1]a_b_c_d_e_f_g_h.txt", "[2]name__", "[3]nul"}));
    EXPECT_NE(std::find(info.begin(), info.end(), "Correct hash for : name__"), info.end());
#else
    EXPECT_EQ(FilesIn(out.Folder()), (Lines{"[1]a<b>c:d\"e|f?g*h.txt", "[2]name. ", "[3]nul"}));
    EXPECT_NE(std::find(info.begin(), info.end(), "Correct hash for : name. "), info.end());
#endif
}

// A target whose digest is checked and whose bytes fit in one block is hashed from the bytes
// it is written from; a larger one, or one not checked, is copied by the kernel. Around that
// size, both ways give the same targets and the same lines.
TEST_P(ExtractKindTest, TargetsAroundOneBlockAreWrittenAlikeWithOrWithoutTheCheck) {
    const std::vector<std::int64_t> sizes{1, kInlineHashBytes - 1, kInlineHashBytes,
                                          kInlineHashBytes + 1};
    std::vector<FixtureEntry> entries;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        entries.push_back(
            Hashed("f" + std::to_string(i),
                   PatternBytes(static_cast<std::size_t>(sizes[i]), unsigned(i + 3))));
    // The last one's stored digest is wrong: the check must tell it whichever way it was read.
    entries.back().hash = Md5Of("something else");
    const std::string path = Write(BuildLofSet(entries));
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "check on" : "check off");
        for (const std::string& name : FilesIn(out.Folder()))
            std::filesystem::remove(ToPath(out.Path(name)));

        const JobResult result = Run(path, false, check);

        Lines expected;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const std::string k = std::to_string(i + 1);
            EXPECT_EQ(Target("[" + k + "]f" + std::to_string(i)), entries[i].bytes) << k;
            expected.push_back("f" + std::to_string(i) + " [" + k + " of 4] extracted.");
        }
        if (check) {
            expected.push_back("---Checking Hashes---");
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                const bool last = i + 1 == sizes.size();
                expected.push_back((last ? "WRONG HASH for : f" : "Correct hash for : f") +
                                   std::to_string(i));
                expected.push_back("LOFi hash : " + entries[i].hash);
                expected.push_back("Extracted file hash : " + Md5Of(entries[i].bytes));
            }
            expected.push_back("1 of 4 files failed the check: [4]f3.");
        }
        EXPECT_EQ(info, expected);
        EXPECT_EQ(result.FailedCheck, check ? "1 of 4 files failed the check: [4]f3." : "");
        EXPECT_EQ(TemporariesIn(out.Folder()), Lines{});
    }
}

// Targets are written ahead of their turn, but an abort leaves only those the report calls
// extracted: none written ahead keeps a name, not even a temporary one.
TEST_P(ExtractKindTest, AbortLeavesNoTargetWrittenAhead) {
    std::vector<FixtureEntry> entries;
    for (int i = 1; i <= 40; ++i)
        entries.push_back(Hashed("e" + std::to_string(i), PatternBytes(100 * i, unsigned(i))));
    const std::string path = Write(BuildLofSet(entries));
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "check on" : "check off");
        for (const std::string& name : FilesIn(out.Folder()))
            std::filesystem::remove(ToPath(out.Path(name)));
        RecordingJobControl control;
        AbortOnStatus(control, JobSlot::Split, "Extracting file [3 of 40]");
        const ExtractRequest request{path, out.Folder(), true, check};

        EXPECT_EQ(ExtractLOFix(request, control.SplitSlot(), report).Outcome, JobOutcome::Aborted);

        EXPECT_EQ(FilesIn(out.Folder()), (Lines{"Extraction.log", "[1]e1", "[2]e2"}));
        EXPECT_EQ(Target("[2]e2"), PatternBytes(200, 2));
        EXPECT_EQ(info, (Lines{"e1 [1 of 40] extracted.", "e2 [2 of 40] extracted."}));
        EXPECT_EQ(LogMessages(LogPath()).back(), "Split aborted");
    }
}

#ifndef _WIN32
// A link at a target's name is replaced by the target, never written through, for a target
// hashed from memory as for one copied by the kernel: the file the link leads to stays as
// it was.
TEST_P(ExtractKindTest, LinkAtATargetsNameIsReplacedNotFollowed) {
    const std::string small = PatternBytes(3000, 4);
    const std::string large = PatternBytes(kInlineHashBytes + 10, 5);
    const std::string path = Write(BuildLofSet({Hashed("small", small), Hashed("large", large)}));
    const std::string outside = src.Write("outside.txt", "not to be touched");
    for (const bool check : {false, true}) {
        SCOPED_TRACE(check ? "check on" : "check off");
        for (const char* name : {"[1]small", "[2]large"}) {
            std::filesystem::remove(ToPath(out.Path(name)));
            std::filesystem::create_symlink(ToPath(outside), ToPath(out.Path(name)));
        }

        const JobResult result = Run(path, false, check);

        EXPECT_EQ(result.FailedCheck, "");
        EXPECT_EQ(ReadAll(outside), "not to be touched");
        for (const char* name : {"[1]small", "[2]large"})
            EXPECT_FALSE(std::filesystem::is_symlink(ToPath(out.Path(name)))) << name;
        EXPECT_EQ(Target("[1]small"), small);
        EXPECT_EQ(Target("[2]large"), large);
        EXPECT_EQ(TemporariesIn(out.Folder()), Lines{});
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Kinds, ExtractKindTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Lofx" : "Lofi"; });

// Stored names can meet where numbered ones cannot: a name already taken in the folder or
// by an earlier entry refuses the start before anything is written.
struct OriginalNameCase {
    const char* label;
    std::vector<std::string> entryNames;
    std::vector<std::string> presentFiles; // in the output folder before the run
    std::vector<std::string> presentFolders;
    bool writeLog;
    const char* message; // after the output folder's path is put for "OUT/"; nullptr: allowed
};

void PrintTo(const OriginalNameCase& c, std::ostream* os) {
    *os << c.label;
}

class ExtractOriginalNameTest : public ExtractTest,
                                public ::testing::WithParamInterface<OriginalNameCase> {};

TEST_P(ExtractOriginalNameTest, NameTakenRefusesBeforeAnythingIsWritten) {
    const OriginalNameCase& c = GetParam();
    std::vector<FixtureEntry> entries;
    for (const std::string& name : c.entryNames)
        entries.push_back(Hashed(name, "bytes of " + name));
    const std::string path = WriteLofx(src, "set.lofx", BuildLofSet(entries));
    for (const std::string& name : c.presentFiles)
        out.Write(name, "earlier");
    for (const std::string& name : c.presentFolders)
        std::filesystem::create_directory(ToPath(out.Path(name)));
    const Lines before = FilesIn(out.Folder());
    ExtractRequest request{path, out.Folder(), c.writeLog, true};
    request.OriginalNames = true;

    const JobResult result = ExtractLOFix(request, jc.SplitSlot(), report);

    if (!c.message) {
        EXPECT_EQ(result.Outcome, JobOutcome::Finished) << result.RefusalMessage;
        return;
    }
    std::string message = c.message;
    const std::size_t at = message.find("OUT/");
    if (at != std::string::npos)
        message.replace(at, 4, out.Folder());
    EXPECT_EQ(result.Outcome, JobOutcome::Refused);
    EXPECT_EQ(result.RefusalMessage, message);
    EXPECT_EQ(FilesIn(out.Folder()), before);
    for (const std::string& name : c.presentFiles)
        EXPECT_EQ(Target(name), "earlier");
    ExpectIdle();
}

// clang-format off
const OriginalNameCase kOriginalNameCases[] = {
    {"FileInTheFolder", {"a", "b.txt"}, {"b.txt"}, {}, false,
     "Entry [2]b.txt would be written as OUT/b.txt, which exists already. Nothing was written."},
    {"FolderInTheFolder", {"sub/x"}, {}, {"x"}, false,
     "Entry [1]sub/x would be written as OUT/x, which exists already. Nothing was written."},
    {"TwoEntriesOneName", {"one/same", "other", "two/same"}, {}, {}, false,
     "Both entry [1]one/same and entry [3]two/same would be written as OUT/same. Nothing was written."},
    {"ControlCharactersMakeOneName", {"a\tb", "a\nb"}, {}, {}, false,
     "Both entry [1]a\\tb and entry [2]a\\nb would be written as OUT/a_b. Nothing was written."},
    {"NoNameOfItsOwn", {"ok", "dir/"}, {}, {}, false,
     "Entry [2]dir/ has no file name of its own to be written under. Nothing was written."},
    {"DotDot", {".."}, {}, {}, false,
     "Entry [1].. has no file name of its own to be written under. Nothing was written."},
    {"TheLogsName", {"Extraction.log"}, {}, {}, true,
     "Both the extraction log and entry [1]Extraction.log would be written as OUT/Extraction.log. Nothing was written."},
    {"TheLogsNameWithoutALog", {"Extraction.log"}, {}, {}, false, nullptr},
    // Names that a later job in the folder would take for its own working files.
    {"ACommitJournalsName", {"a", "sub/.x.trevo-commit-0000abcd"}, {}, {}, false,
     "Entry [2]sub/.x.trevo-commit-0000abcd would be written as OUT/.x.trevo-commit-0000abcd, a name this program keeps for its own unfinished outputs. Nothing was written."},
    {"AnEarlierFilesHiddenName", {".a.txt.lof.TREVO-OLD-89ABCDEF"}, {}, {}, false,
     "Entry [1].a.txt.lof.TREVO-OLD-89ABCDEF would be written as OUT/.a.txt.lof.TREVO-OLD-89ABCDEF, a name this program keeps for its own unfinished outputs. Nothing was written."},
    {"ATemporarysName", {".x.trevo-h0123abcdp42s7-AbC123"}, {}, {}, false,
     "Entry [1].x.trevo-h0123abcdp42s7-AbC123 would be written as OUT/.x.trevo-h0123abcdp42s7-AbC123, a name this program keeps for its own unfinished outputs. Nothing was written."},
    {"NamesThatOnlyLookAlike", {".x.trevo-commit-notes", ".x.trevo-AbC123", "x.trevo-old-0000abcd"}, {}, {}, false, nullptr},
    {"NumberedNameIsNoConflict", {"a"}, {"[1]a"}, {}, false, nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ExtractOriginalNameTest, ::testing::ValuesIn(kOriginalNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Start checks ----

TEST(ExtractStartTest, OutputFolderFallsBackToTheContainersFolder) {
    EXPECT_EQ(ExtractionOutputFolder("/chosen/", "/data/set.lofi"), "/chosen/");
    EXPECT_EQ(ExtractionOutputFolder("", "/data/set.lofi"), "/data/");
    // No folder part: the current folder, never the root.
    EXPECT_EQ(ExtractionOutputFolder("", "set.lofi"), std::string(".") + kPathDelimiter);
}

class ExtractStartRefusalTest : public ExtractTest {};

TEST_F(ExtractStartRefusalTest, RefusedStartsChangeNothing) {
    const std::string lofx = WriteLofx(src, "ok.lofx", BuildLofSet({Hashed("a", "abc")}));
    const std::string orphan = src.Write("orphan.lofi", BuildLofSet({Hashed("a", "abc")}).index);
    const std::string other = src.Write("plain.txt", "abc");
    struct Case {
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases{
        {"", "Please load a LOFi/LOFx file."},
        {orphan, "LOF file " + orphan.substr(0, orphan.size() - 1) + " not found."},
        {other, ""},
    };
    for (const Case& c : cases) {
        const JobResult result = Start(c.path, out.Folder(), true, true);
        EXPECT_EQ(result.Outcome, JobOutcome::Refused) << c.path;
        EXPECT_EQ(result.RefusalMessage, c.message);
        ExpectIdle();
    }
    // The refusal without a word shows nothing.
    EXPECT_EQ(jc.refusals, (Lines{cases[0].message, cases[1].message}));
    EXPECT_TRUE(FilesIn(out.Folder()).empty());
    EXPECT_EQ(info, (Lines{"old extraction info"}));
    EXPECT_TRUE(jc.statuses.empty());

    EXPECT_EQ(Start(lofx, out.Folder(), true, true).Outcome, JobOutcome::Finished);
    EXPECT_EQ(Target("[1]a"), "abc");
}

// Outputs that are the very files being read are refused before anything is written.
struct SelfCase {
    const char* name;
    bool lofx;
    const char* containerName;
    const char* entryName;
    bool linkLogToData; // Extraction.log is a second name of the data file
    bool writeLog;
    const char* refusedName; // nullptr: the start is allowed
};

void PrintTo(const SelfCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractSelfOverwriteTest : public ExtractTest,
                                 public ::testing::WithParamInterface<SelfCase> {};

TEST_P(ExtractSelfOverwriteTest, RefusesTargetsThatAreInputs) {
    const SelfCase& c = GetParam();
    const LofSet set = BuildLofSet({Hashed(c.entryName, PatternBytes(300))});
    const std::string path =
        c.lofx ? WriteLofx(src, c.containerName, set) : WriteLofiSet(src, c.containerName, set);
    const std::string dataPath = c.lofx ? path : path.substr(0, path.size() - 1);
    const std::string before = ReadAll(dataPath);
    if (c.linkLogToData)
        std::filesystem::create_hard_link(ToPath(dataPath), ToPath(src.Path("Extraction.log")));

    // Extract into the container's own folder, as the fallback does.
    const JobResult result = Start(path, "", c.writeLog, true);

    if (c.refusedName) {
        EXPECT_EQ(result.Outcome, JobOutcome::Refused);
        EXPECT_EQ(result.RefusalMessage,
                  "The output file " + src.Path(c.refusedName) +
                      " is one of the files being read. Nothing was written.");
        ExpectIdle();
        EXPECT_EQ(ReadAll(dataPath), before);
        EXPECT_EQ(info, (Lines{"old extraction info"}));
    } else {
        EXPECT_EQ(result.Outcome, JobOutcome::Finished);
        EXPECT_EQ(ReadAll(dataPath), before);
        EXPECT_EQ(jc.status, "Split done");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractSelfOverwriteTest,
    ::testing::Values(
        SelfCase{"LofxIsFirstTarget", true, "[1]a.lofx", "a.lofx", false, false, "[1]a.lofx"},
        SelfCase{"LofIsFirstTarget", false, "[1]x.lofi", "x.lof", false, false, "[1]x.lof"},
        SelfCase{"LofiIsFirstTarget", false, "[1]x.lofi", "dir/x.lofi", false, false, "[1]x.lofi"},
        SelfCase{"LogIsTheData", false, "s.lofi", "a", true, true, "Extraction.log"},
        SelfCase{"LinkedLogUnusedWithoutLogging", false, "s.lofi", "a", true, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A bare file name (only the command line hands one over) extracts into the current folder.
TEST_F(ExtractTest, BareFileNameExtractsIntoTheCurrentFolder) {
    WriteLofx(src, "bare.lofx", BuildLofSet({Hashed("a", "abc")}));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(ToPath(src.Folder()));
    JobResult result;
    try {
        result = Start("bare.lofx", "", true, true);
    } catch (...) {
        std::filesystem::current_path(previous);
        throw;
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    EXPECT_EQ(ReadAll(src.Path("[1]a")), "abc");
    EXPECT_EQ(LogMessages(src.Path("Extraction.log")).front(),
              std::string("Start extracting : bare.lofx into .") + kPathDelimiter);
}

// ---- I/O failures ----

TEST_F(ExtractTest, UnreadableDataFileEndsWithTheErrorLoggedAndTheSlotIdle) {
    const std::string path = WriteLofiSet(src, "s.lofi", BuildLofSet({Hashed("a", "abc")}));
    // The LOF is there when the job starts, but the disk refuses to open it.
    FileFaults faults;
    faults.Fail(FileOperation::Open, "s.lof", EIO);

    const std::string error =
        ExpectFileError(jc, JobSlot::Split, [&] { Run(path, true, true); }).text;
    ASSERT_FALSE(error.empty());
    EXPECT_NE(error.find("s.lof"), std::string::npos);
    ExpectIdle();
    EXPECT_EQ(jc.status, "Reading LOFi"); // never claims the job was done
    ExpectLogEndsWith(LogPath(), error);
}

// A failing disk without mounting anything: each file operation of the job fails in turn.
class ExtractFaultTest : public ExtractTest, public ::testing::WithParamInterface<FaultRow> {};

TEST_P(ExtractFaultTest, StopsCleanlyWithTheSystemsErrorLoggedLast) {
    const std::string path =
        WriteLofiSet(src, "s.lofi",
                     BuildLofSet({Hashed("small", "abc"), Hashed("big", PatternBytes(3 * kMiB))}));
    ExpectFaultContract(GetParam(), jc, JobSlot::Split, {out.Folder(), LogPath(), {}},
                        [&] { Run(path, true, true); });
    ExpectIdle();
}

// clang-format off
const FaultRow kExtractFaults[] = {
    {"LogCannotBeCreated",    FileOperation::Open,  "Extraction.log", EROFS,  0,   "Reading LOFi"},
    {"IndexUnreadable",       FileOperation::Read,  "s.lofi",         EIO,    0,   "Reading LOFi"},
    {"TargetCannotBeCreated", FileOperation::Open,  "[1]small",       EROFS,  0,   "Extracting file [1 of 2]"},
    {"DiskFullInATarget",     FileOperation::Write, "[2]big",         ENOSPC, kMiB, "Extracting file [2 of 2]"},
    {"DiskFullInASmallTarget", FileOperation::Write, "[1]small",      ENOSPC, 0,   "Extracting file [1 of 2]"},
    {"DataUnreadable",        FileOperation::Read,  "s.lof",          EIO,    0,   "Extracting file [1 of 2]"},
    {"TargetCloseFails",      FileOperation::Close, "[2]big",         EIO,    0,   "Extracting file [2 of 2]"},
#ifdef _WIN32
    // Each target is flushed on its own there.
    {"TargetsNeverReachTheDisk", FileOperation::Sync, "[1]small",     EIO,    0,   "Extracting file [1 of 2]"},
#else
    // One flush of the output folder's file system serves the targets written so far.
    {"TargetsNeverReachTheDisk", FileOperation::Sync, "/",            EIO,    0,   "Extracting file [1 of 2]"},
#endif
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, ExtractFaultTest, ::testing::ValuesIn(kExtractFaults), kByLabel);

#ifdef __linux__
// An output folder on a tmpfs mounted for the test: read-only, or too small.
class ExtractMountTest : public ExtractTest {
  protected:
    void Mount(bool readOnly, const std::string& options) {
        disk_ = std::make_unique<TmpfsMount>(out.Path("mnt"), options, readOnly);
        if (!disk_->Mounted())
            GTEST_SKIP() << disk_->Error();
    }
    std::string Folder() const { return out.Path("mnt") + "/"; }

    std::unique_ptr<TmpfsMount> disk_;
};

TEST_F(ExtractMountTest, UnwritableOutputFolderRaisesAndReturnsToIdle) {
    Mount(true, "");
    const std::string path = WriteLofx(src, "s.lofx", BuildLofSet({Hashed("a", "abc")}));
    for (const bool writeLog : {false, true}) {
        ExpectFileError(jc, JobSlot::Split, [&] { Start(path, Folder(), writeLog, true); });
        ExpectIdle();
    }
}

TEST_F(ExtractMountTest, FullDiskRaisesAndReturnsToIdle) {
    Mount(false, "size=1m");
    const std::string path =
        WriteLofiSet(src, "s.lofi",
                     BuildLofSet({Hashed("small", "abc"), Hashed("big", PatternBytes(2 * kMiB))}));
    ExpectFileError(jc, JobSlot::Split, [&] { Start(path, Folder(), true, true); });
    ExpectIdle();
    EXPECT_EQ(info, Lines{"small [1 of 2] extracted."});
    EXPECT_EQ(jc.status, "Extracting file [2 of 2]");
}
#endif

} // namespace
} // namespace trevo::test
