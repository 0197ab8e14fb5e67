// The plain split job: part sizes and names, the status texts, bars and Split.log lines,
// an abort in the middle of a part, and the failures that must stop the job cleanly
// (missing input, outputs that are the input, a full disk, a read-only folder).
#include "split/split_engine.h"

#include "digest_counter.h"
#include "fault_contract.h"
#include "file_faults.h"
#include "formats/hash_file.h"
#include "job_checks.h"
#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "split_fixtures.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace trevo::test {
namespace {

// Each job test builds a SplitRequest over temporary folders, runs SplitPlainFile with the split
// slot of a RecordingJobControl, then compares the files on disk, the log lines and the recorded
// statuses and bar moves with expected values. A job can end in different ways here: a JobResult
// of Finished, Aborted or Refused, or a thrown FileError when a file operation fails. PlanSplit
// and CheckSplitStart are also called directly, so that the plan and the refusal can be compared
// with what the job then does. Layouts and disk faults are tables run through parameterised
// suites, so a new case there is one more row.
constexpr std::int64_t kMB = 1000000;
// kMB is decimal while kKiB and kMiB are binary, and the layouts depend on the difference:
// 10000000 bytes cut after 1 MB give ten equal parts, but cut after 1 MiB they would end in a part
// of 562816 bytes.
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

// The part size is value times unit, so 2 with kKiB cuts after 2048 bytes. WriteLog and Digests
// keep their defaults; a test that needs a log or digests sets them on the returned request.
SplitRequest AfterSize(const std::string& input, const std::string& folder, int value,
                       std::int64_t unit) {
    SplitRequest r;
    r.InputPath = input;
    r.OutputFolder = folder;
    r.Mode = SplitMode::AfterSize;
    r.SizeValue = value;
    r.UnitBytes = unit;
    return r;
}

TEST(SplitPartNameTest, NameOfTheInputThenAtLeastThreeDigits) {
    EXPECT_EQ(SplitPartName("/home/u/movie.avi", 1, 3), "movie.avi.001");
    EXPECT_EQ(SplitPartName("data", 1, 3), "data.001");
    EXPECT_EQ(SplitPartName("/d/data", 12, 3), "data.012");
    EXPECT_EQ(SplitPartName("/d/data", 999, 3), "data.999");
    EXPECT_EQ(SplitPartName("/d/data", 1000, 3), "data.1000");
    EXPECT_EQ(SplitPartName("/d/data", 123456, 3), "data.123456");
    EXPECT_EQ(SplitPartName("/d/data", 7, 4), "data.0007");
    EXPECT_EQ(SplitPartName("/d/data", 1500, 4), "data.1500");
    EXPECT_EQ(SplitPartName("/d/data", 42, 5), "data.00042");
}

// Three digits up to 999 parts; from 1000 on, the digits of the last number, so that every
// name has the same length and the names sort in number order.
TEST(PartNumberWidthTest, ThreeDigitsOrThoseOfTheLastPart) {
    const std::pair<std::int64_t, int> cases[] = {{0, 3},     {1, 3},     {2, 3},    {999, 3},
                                                  {1000, 4},  {1500, 4},  {9999, 4}, {10000, 5},
                                                  {99999, 5}, {100000, 6}};
    for (const auto& [count, width] : cases)
        EXPECT_EQ(PartNumberWidth(count), width) << count;
}

TEST(FirstPartWidthTest, TheDigitsOfAFirstPartsNumber) {
    const std::pair<const char*, int> cases[] = {
        {"data.001", 3},  {"data.0001", 4}, {"a.b.00001", 5}, {"data.01", 0},  {"data.1", 0},
        {"data.002", 0},  {"data.0010", 0}, {"data.", 0},     {".001", 0},     {"data", 0},
        {"data.001x", 0}, {"data.x001", 0}, {"data.1001", 0}, {"data.000", 0},
    };
    for (const auto& [name, width] : cases)
        EXPECT_EQ(FirstPartWidth(name), width) << name;
}

// One split and the result expected of it. partSizes lists the parts in order, so its length is
// also the expected part count. unit matters for AfterSize alone; the IntoParts rows leave it 0.
struct LayoutCase {
    const char* label;
    std::int64_t inputSize;
    SplitMode mode;
    int value; // parts wanted, or size value
    std::int64_t unit;
    std::vector<std::int64_t> partSizes;
    // This follows from the nominal part size, not from the bytes a part really holds: 5000 bytes
    // cut after 2048 end in a part of 904, yet the maximum stays 2048 / 2048 = 1. It is capped at
    // the 32-bit limit: 5000 * 1000000000 / 2048 is 2441406250, so PartBiggerThanFile expects
    // INT32_MAX.
    std::int32_t currentFileBarMax; // of every part
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label for a failing
// case. Without it the struct would be shown as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SplitLayoutTest, PartsAreTheInputBackToBack) {
    const LayoutCase& c = GetParam();
    TempDir in, out;
    const std::string input = PatternBytes(static_cast<std::size_t>(c.inputSize));
    const std::string path = in.Write("movie.avi", input);
    SplitRequest request = c.mode == SplitMode::IntoParts
                               ? IntoParts(path, out.Folder(), c.value)
                               : AfterSize(path, out.Folder(), c.value, c.unit);

    const SplitLayout layout = PlanSplit(request, c.inputSize);
    EXPECT_EQ(layout.PartCount, static_cast<std::int64_t>(c.partSizes.size()));

    RecordingJobControl jc;
    SplitPlainFile(request, jc.SplitSlot());

    const int width = PartNumberWidth(layout.PartCount);
    std::string joined;
    for (std::size_t i = 0; i < c.partSizes.size(); ++i) {
        const std::string part =
            out.Path(SplitPartName(path, static_cast<std::int64_t>(i + 1), width));
        ASSERT_EQ(FileSizeOf(part), c.partSizes[i]) << part;
        joined += ReadAll(part);
    }
    EXPECT_FALSE(FileExists(out.Path(SplitPartName(path, c.partSizes.size() + 1, width))));
    // The names in the order a shell sorts them (FILE.*) are the parts in number order.
    std::string sorted;
    for (const std::string& name : NamesIn(out.Folder()))
        sorted += ReadAll(out.Path(name));
    EXPECT_TRUE(sorted == input) << "the parts in the names' order differ from the input";
    EXPECT_TRUE(joined == input) << "the parts joined differ from the input";
    EXPECT_FALSE(FileExists(out.Path("Split.log")));

    EXPECT_EQ(jc.status, "Split done");
    EXPECT_FALSE(jc.Slot(JobSlot::Split).IsRunning());
    EXPECT_EQ(ReadAll(path), input);
    if (!c.partSizes.empty()) {
        EXPECT_EQ(jc.barMaxima[RecordingJobControl::BarIndex(Bar::AllFiles)].back(),
                  static_cast<std::int32_t>(c.partSizes.size()));
        EXPECT_EQ(jc.barMaxima[RecordingJobControl::BarIndex(Bar::CurrentFile)].back(),
                  c.currentFileBarMax);
    }
}

// clang-format off
const LayoutCase kLayoutCases[] = {
    {"TenMB_IntoThree",     10000000, SplitMode::IntoParts, 3, 0,   {3333334, 3333334, 3333332}, 1627},
    {"TenMB_AfterOneMB",    10000000, SplitMode::AfterSize, 1, kMB, std::vector<std::int64_t>(10, 1000000), 488},
    {"FiveThousand_2KiB",   5000,     SplitMode::AfterSize, 2, kKiB, {2048, 2048, 904}, 1},
    {"TenBytes_IntoSix",    10,       SplitMode::IntoParts, 6, 0,   {2, 2, 2, 2, 2, 0}, 0},
    {"Empty_IntoTwo",       0,        SplitMode::IntoParts, 2, 0,   {0, 0}, 0},
    {"Empty_AfterOneMB",    0,        SplitMode::AfterSize, 1, kMB, {}, 0},
    {"PartBiggerThanFile",  1000000,  SplitMode::AfterSize, 5000, 1000000000, {1000000}, INT32_MAX},
    {"ExactMultipleOfBlock", 3 * kMiB, SplitMode::AfterSize, 1, kMiB, {kMiB, kMiB, kMiB}, 512},
    // Up to 999 parts the numbers have three digits; beyond, as many as the last one has.
    {"NineHundredNinetyNineParts", 999, SplitMode::AfterSize, 1, 1, std::vector<std::int64_t>(999, 1), 0},
    {"FifteenHundredParts", 2999, SplitMode::AfterSize, 2, 1, [] {
         std::vector<std::int64_t> sizes(1500, 2);
         sizes.back() = 1;
         return sizes;
     }(), 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SplitEngine, SplitLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.label); });

// With digests asked for, the same parts are written and their MD5s, and the whole file's,
// come out of the one read that wrote them.
TEST_P(SplitLayoutTest, DigestsAreThoseOfThePartsAndOfTheWhole) {
    const LayoutCase& c = GetParam();
    TempDir in, out;
    const std::string input = PatternBytes(static_cast<std::size_t>(c.inputSize), 3);
    const std::string path = in.Write("movie.avi", input);
    SplitRequest request = c.mode == SplitMode::IntoParts
                               ? IntoParts(path, out.Folder(), c.value)
                               : AfterSize(path, out.Folder(), c.value, c.unit);
    SplitDigests digests;
    digests.Whole = "from an earlier split";
    request.Digests = &digests;

    RecordingJobControl jc;
    EXPECT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Finished);

    ASSERT_EQ(digests.Parts.size(), c.partSizes.size());
    std::string joined;
    const int width = PartNumberWidth(static_cast<std::int64_t>(c.partSizes.size()));
    for (std::size_t i = 0; i < c.partSizes.size(); ++i) {
        const std::string part =
            ReadAll(out.Path(SplitPartName(path, static_cast<std::int64_t>(i + 1), width)));
        EXPECT_EQ(part.size(), static_cast<std::size_t>(c.partSizes[i]));
        EXPECT_EQ(digests.Parts[i], Md5Of(part)) << "part " << i + 1;
        joined += part;
    }
    EXPECT_TRUE(joined == input);
    EXPECT_EQ(digests.Whole, Md5Of(input));
}

// The whole file's digest, the one stream that cannot be split, runs on a thread of its own
// beside the copies, and so do the digests of parts large enough to be worth a thread; the
// digests are still those of the parts and of the whole, and the texts stay in their order.
TEST_P(SplitLayoutTest, DigestsRunBesideTheCopies) {
    const LayoutCase& c = GetParam();
    TempDir in, out;
    const std::string input = PatternBytes(static_cast<std::size_t>(c.inputSize), 4);
    const std::string path = in.Write("movie.avi", input);
    SplitRequest request = c.mode == SplitMode::IntoParts
                               ? IntoParts(path, out.Folder(), c.value)
                               : AfterSize(path, out.Folder(), c.value, c.unit);
    SplitDigests digests;
    request.Digests = &digests;

    RecordingJobControl jc;
    DigestCounter counter;
    EXPECT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Finished);

    const std::thread::id job = std::this_thread::get_id();
    bool wholeBeside = false;
    for (const DigestCounter::Digest& d : counter.Finished()) {
        if (d.bytes >= kInlineHashBytes) {
            EXPECT_NE(d.thread, job) << "a digest of " << d.bytes << " bytes on the job's thread";
        }
        if (d.bytes == c.inputSize && d.thread != job)
            wholeBeside = true;
    }
    EXPECT_TRUE(wholeBeside) << "the whole file was hashed on the job's thread";
    EXPECT_EQ(counter.Live(), 0);
    ASSERT_EQ(digests.Parts.size(), c.partSizes.size());
    std::vector<std::string> statuses{"Reading file"};
    const int width = PartNumberWidth(static_cast<std::int64_t>(c.partSizes.size()));
    for (std::size_t i = 0; i < c.partSizes.size(); ++i) {
        const std::string part =
            ReadAll(out.Path(SplitPartName(path, static_cast<std::int64_t>(i + 1), width)));
        EXPECT_EQ(digests.Parts[i], Md5Of(part)) << "part " << i + 1;
        statuses.push_back("Splitting file [" + std::to_string(i + 1) + " of " +
                           std::to_string(c.partSizes.size()) + "]");
    }
    statuses.push_back("Split done");
    EXPECT_EQ(digests.Whole, Md5Of(input));
    EXPECT_EQ(jc.statuses, statuses);
}

// The digests are read beside the copies: an input written to while it is split would give a
// checksum list that does not describe the parts, so the split fails and leaves no part.
TEST(SplitFailureTest, InputChangedWhileItIsSplitWithItsListFailsTheJob) {
    for (const std::int64_t size : {3 * kMiB + 5, std::int64_t{5000}}) {
        SCOPED_TRACE(size);
        TempDir in, out;
        const std::string path = in.Write("movie.avi", PatternBytes(size, 2));
        SplitRequest request = IntoParts(path, out.Folder(), 3);
        request.Manifest = true;
        RecordingJobControl jc;
        bool changed = false;
        jc.onPump = [&](RecordingJobControl& j) {
            if (!changed && j.status == "Splitting file [2 of 3]") {
                std::fstream file(ToPath(path), std::ios::in | std::ios::out | std::ios::binary);
                file.seekp(size - 7); // in the last part, not yet copied
                file.write("changed", 7);
                changed = true;
            }
        };
        try {
            SplitPlainFile(request, jc.SplitSlot());
            ADD_FAILURE() << "the split finished";
        } catch (const FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      path + ": the file changed while it was being split");
        }
        EXPECT_TRUE(changed);
        ExpectAbandoned(jc, JobSlot::Split);
        EXPECT_EQ(NamesIn(out.Folder()), std::vector<std::string>{});
    }
}

// Digests are all or nothing. The abort comes with the status of part 2, when the first 2 MiB part
// has already been read through, and still neither its MD5 nor one for the whole may be handed
// out.
TEST(SplitEngineTest, AbortedSplitGivesNoDigests) {
    TempDir in, out;
    const std::string path = in.Write("big.bin", PatternBytes(static_cast<std::size_t>(6 * kMiB)));
    SplitRequest request = IntoParts(path, out.Folder(), 3);
    SplitDigests digests;
    request.Digests = &digests;
    RecordingJobControl jc;
    AbortOnStatus(jc, JobSlot::Split, "Splitting file [2 of 3]");
    EXPECT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Aborted);
    EXPECT_TRUE(digests.Parts.empty());
    EXPECT_EQ(digests.Whole, "");
}

TEST(SplitPartNumberTest, OnlyTheNamesSplitPartNameMakes) {
    struct Case {
        const char* fileName;
        std::int64_t number;
    };
    const Case cases[] = {
        {"data.001", 1},  {"data.999", 999}, {"data.1000", 1000}, {"data.123456", 123456},
        {"data.0001", 0}, {"data.01", 0},    {"data.000", 0},     {"data.", 0},
        {"data", 0},      {"datax.001", 0},  {"data.001.bak", 0}, {"data.-01", 0},
        {"data.0012", 0}, {"Data.001", 0},   {"data.1e3", 0},     {"data.99999999999999999999", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPartNumber("data", c.fileName, 3), c.number) << c.fileName;
    // Among parts of four digits, only names of four digits count.
    const Case wide[] = {
        {"data.0001", 1}, {"data.0999", 999}, {"data.1500", 1500},   {"data.001", 0},
        {"data.999", 0},  {"data.00001", 0},  {"data.12345", 12345}, {"data.0000", 0},
    };
    for (const Case& c : wide)
        EXPECT_EQ(SplitPartNumber("data", c.fileName, 4), c.number) << c.fileName;
}

TEST(SplitEngineTest, CurrentFileBarCountsBlocksOf2048Bytes) {
    TempDir in, out;
    const std::string path = in.Write("movie.avi", PatternBytes(10000000));
    RecordingJobControl jc;
    SplitPlainFile(IntoParts(path, out.Folder(), 3), jc.SplitSlot());
    // The bar climbs to 1627 = 3333334 div 2048 in each part before it goes back to 0 for
    // the next one, and never beyond (it may move in larger steps than a block).
    const auto& positions = jc.barPositions[RecordingJobControl::BarIndex(Bar::CurrentFile)];
    // A peak is the last position before the bar drops to 0. Three peaks therefore also require a
    // reset after the third part; without it the list would hold just two. The last part is 2
    // bytes shorter than the others, but 3333332 div 2048 is 1627 too.
    std::vector<std::int32_t> peaks;
    for (std::size_t i = 1; i < positions.size(); ++i)
        if (positions[i] == 0 && positions[i - 1] != 0)
            peaks.push_back(positions[i - 1]);
    EXPECT_EQ(peaks, (std::vector<std::int32_t>{1627, 1627, 1627}));
    EXPECT_EQ(*std::max_element(positions.begin(), positions.end()), 1627);
}

TEST(SplitEngineTest, StatusesLogLinesAndBarsOfALoggedSplit) {
    TempDir in, out;
    const std::string input = PatternBytes(3 * kMiB + 7);
    const std::string path = in.Write("movie.avi", input);
    // An earlier log is emptied and an earlier part replaced, not appended to.
    out.Write("Split.log", "old line\r\n");
    // The old part has 5 MiB and the new one about 1 MiB, so writing over it without cutting it
    // off would leave a tail that breaks the comparison of the joined parts.
    out.Write("movie.avi.002", PatternBytes(5 * kMiB, 9));

    SplitRequest request = IntoParts(path, out.Folder(), 3);
    request.WriteLog = true;
    RecordingJobControl jc;
    std::int32_t allMaxAtFirstPump = -1, allPositionAtFirstPump = -1;
    // Later pumps are ignored once the maximum has been stored; -1 marks that none has come yet.
    // The panel has to be sampled during the job, since the all-files bar is back at 0 when it
    // ends.
    jc.onPump = [&](RecordingJobControl& j) {
        if (allMaxAtFirstPump < 0) {
            allMaxAtFirstPump = j.Panel().BarMax(Bar::AllFiles);
            allPositionAtFirstPump = j.Panel().BarPosition(Bar::AllFiles);
        }
    };
    SplitPlainFile(request, jc.SplitSlot());

    EXPECT_EQ(LogMessages(out.Path("Split.log")),
              (std::vector<std::string>{
                  "Start splitting " + path + " into " + out.Folder(),
                  "Reading file",
                  "Start splitting movie.avi.001 [1 of 3]",
                  "File : movie.avi.001 splitted",
                  "Start splitting movie.avi.002 [2 of 3]",
                  "File : movie.avi.002 splitted",
                  "Start splitting movie.avi.003 [3 of 3]",
                  "File : movie.avi.003 splitted",
                  "Split done",
              }));
    EXPECT_EQ(jc.statuses, (std::vector<std::string>{"Reading file", "Splitting file [1 of 3]",
                                                     "Splitting file [2 of 3]",
                                                     "Splitting file [3 of 3]", "Split done"}));
    EXPECT_EQ(ReadAll(out.Path("movie.avi.001")) + ReadAll(out.Path("movie.avi.002")) +
                  ReadAll(out.Path("movie.avi.003")),
              input);

    // The all-files bar stands at 1 of PartCount when the first part begins and steps
    // once per part.
    EXPECT_EQ(allMaxAtFirstPump, 3);
    EXPECT_EQ(allPositionAtFirstPump, 1);
    const auto& all = jc.barPositions[RecordingJobControl::BarIndex(Bar::AllFiles)];
    // Repeated positions are folded into one, so the check does not depend on how often the job
    // sets the bar to the value it already has. Just the last four moves are compared; what comes
    // before the first part is left open.
    std::vector<std::int32_t> moves;
    for (const auto p : all)
        if (moves.empty() || moves.back() != p)
            moves.push_back(p);
    // Needed before moves.end() - 4 below, which would point before the start of a shorter list.
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(std::vector<std::int32_t>(moves.end() - 4, moves.end()),
              (std::vector<std::int32_t>{1, 2, 3, 0}));
}

// Input, parts and log share one folder here, which is allowed because their names differ. 5000
// bytes cut after 2048 leave 904 for the third part, and the first part's line is third in the
// log, after the job's start line and "Reading file".
TEST(SplitEngineTest, NonAsciiNameIntoItsOwnFolder) {
    TempDir dir;
    const std::string path = dir.Write("ταινία €.bin", PatternBytes(5000));
    SplitRequest request = AfterSize(path, dir.Folder(), 2, kKiB);
    request.WriteLog = true;
    RecordingJobControl jc;
    SplitPlainFile(request, jc.SplitSlot());
    EXPECT_EQ(FileSizeOf(dir.Path("ταινία €.bin.003")), 904);
    const std::string started = "Start splitting ταινία €.bin.001 [1 of 3]";
#ifdef _WIN32
    // The log is written in the system's ANSI code page there.
    EXPECT_EQ(LogMessages(dir.Path("Split.log")).at(2), ToSystemCodePage(started));
#else
    EXPECT_EQ(LogMessages(dir.Path("Split.log")).at(2), started);
#endif
}

TEST(SplitEngineTest, AbortDuringTheSecondPartLeavesTheEarlierSplitWhole) {
    TempDir in, out;
    const std::int64_t partSize = 3 * kMiB;
    const std::string input = PatternBytes(static_cast<std::size_t>(5 * partSize));
    const std::string path = in.Write("big.bin", input);
    // The parts of an earlier split of a file of that name: none of them is touched, not even
    // by the parts that were written whole before the abort.
    const std::vector<std::string> names{"big.bin.001", "big.bin.002", "big.bin.003", "big.bin.004",
                                         "big.bin.005"};
    for (const std::string& name : names)
        WriteAll(out.Path(name), "earlier " + name);
    SplitRequest request = IntoParts(path, out.Folder(), 5);
    request.WriteLog = true;

    // The click comes while part 2 is being written: its copy waits after the first block
    // until the abort has been asked for.
    WriteGate gate("big.bin.002", static_cast<std::int64_t>(kCopyBlockSize));
    RecordingJobControl jc;
    AbortAtGate(jc, JobSlot::Split, gate);
    EXPECT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Aborted);

    // Part 1 was already written whole when the abort came, yet its old content must still be
    // there. New parts may therefore not take their final names one by one as they are completed.
    for (const std::string& name : names)
        EXPECT_EQ(ReadAll(out.Path(name)), "earlier " + name);
    EXPECT_EQ(TemporariesIn(out.Folder()), std::vector<std::string>{});

    const auto messages = LogMessages(out.Path("Split.log"));
    // Guards the access to the last two messages. Part 2's start line must be directly followed by
    // the abort line, with no "splitted" line for a part that was cut short.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2], "Start splitting big.bin.002 [2 of 5]");
    EXPECT_EQ(messages.back(), "Split aborted");
    EXPECT_EQ(jc.status, "Split aborted");
    EXPECT_EQ(jc.Caption(JobSlot::Split), "Split");
    EXPECT_EQ(jc.Panel().BarPosition(Bar::AllFiles), 0);
}

// Parts of an earlier split into more parts would join with the new ones into a wrong file;
// they may also be files that no split made. They are left alone, and the user is told.
TEST(SplitEngineTest, StalePartsOfAnEarlierSplitAreKeptAndReported) {
    struct Case {
        const char* label;
        std::vector<std::string> before; // part numbers present before
        int parts;                       // the new split's count
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases{
        {"seven into three",
         {"001", "002", "003", "004", "005", "006", "007"},
         3,
         {"Parts x.004 to x.007 of an earlier split remain and are not part of this one."}},
        {"with a gap",
         {"004", "006"},
         3,
         {"Parts x.004 to x.006 of an earlier split remain and are not part of this one."}},
        {"one",
         {"001", "004"},
         3,
         {"Part x.004 of an earlier split remains and is not part of this one."}},
        {"nothing stale", {"001", "002"}, 3, {}},
        // A split into more than 999 parts numbered them with four digits: none is replaced,
        // and shell's x.* would take them among the new ones.
        {"of four digits",
         {"0001", "0002", "1500"},
         3,
         {"Parts x.0001 to x.1500 of an earlier split remain and are not part of this one."}},
        {"of both widths",
         {"005", "0001", "0002"},
         3,
         {"Part x.005 of an earlier split remains and is not part of this one.",
          "Parts x.0001 to x.0002 of an earlier split remain and are not part of this one."}},
        // Names of no split: too few digits.
        {"no parts", {"01", "1"}, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir in, out;
        const std::string input = PatternBytes(9000);
        const std::string path = in.Write("x", input);
        for (const std::string& n : c.before)
            WriteAll(out.Path("x." + n), "old part " + n);
        std::filesystem::create_directory(ToPath(out.Path("x.1000"))); // not a part
        SplitRequest request = IntoParts(path, out.Folder(), c.parts);
        request.WriteLog = true;
        RecordingJobControl jc;
        const JobResult result = SplitPlainFile(request, jc.SplitSlot());
        EXPECT_EQ(result.Outcome, JobOutcome::Finished);
        std::string joined;
        for (int i = 1; i <= c.parts; ++i)
            joined += ReadAll(out.Path("x.00" + std::to_string(i)));
        EXPECT_TRUE(joined == input);
        for (const std::string& n : c.before)
            if (std::stoi(n) > c.parts || n.size() != 3) {
                EXPECT_EQ(ReadAll(out.Path("x." + n)), "old part " + n);
            }
        EXPECT_TRUE(IsDirectory(out.Path("x.1000")));
        EXPECT_EQ(result.Notes, c.notes);
        const auto log = LogMessages(out.Path("Split.log"));
        ASSERT_GT(log.size(), c.notes.size());
        EXPECT_EQ(std::vector<std::string>(log.end() - 1 - c.notes.size(), log.end() - 1), c.notes);
        EXPECT_EQ(log.back(), "Split done");
        EXPECT_EQ(jc.status, "Split done");
    }
}

// ---- Inputs that cannot be split and outputs that would destroy the input ----

TEST(SplitRefusalTest, MissingInputIsRefusedWithTheSystemsReasonBeforeAnythingIsCreated) {
    TempDir dir;
    for (const std::string& input : {dir.Path("gone.bin"), dir.Folder() + "sub"}) {
        if (input.ends_with("sub"))
            std::filesystem::create_directory(ToPath(input)); // a folder is no file either
        SplitRequest request = AfterSize(input, dir.Folder(), 1, kMB);
        request.WriteLog = true;
        const std::optional<Refusal> refusal = CheckSplitStart(request);
        ASSERT_TRUE(refusal) << input;
        // The system's reason, naming the input.
        EXPECT_EQ(refusal->Message.rfind(input + ": ", 0), 0u) << refusal->Message;
        EXPECT_GT(refusal->Message.size(), input.size() + 2);

        RecordingJobControl jc;
        const JobResult result = SplitPlainFile(request, jc.SplitSlot());
        EXPECT_EQ(result.Outcome, JobOutcome::Refused);
        EXPECT_EQ(jc.refusals, std::vector<std::string>{refusal->Message});
        // The log says why, and nothing else is written.
        EXPECT_EQ(LogMessages(dir.Path("Split.log")),
                  (std::vector<std::string>{"Start splitting " + input + " into " + dir.Folder(),
                                            refusal->Message}));
        std::filesystem::remove(ToPath(dir.Path("Split.log")));
        EXPECT_EQ(NamesIn(dir.Folder()), input.ends_with("sub") ? std::vector<std::string>{"sub"}
                                                                : std::vector<std::string>{});
        EXPECT_TRUE(jc.statuses.empty());
        ExpectAbandoned(jc, JobSlot::Split);
    }
}

TEST(SplitRefusalTest, LogThatIsTheInputIsRefusedAndTheInputKept) {
    TempDir dir;
    const std::string input = PatternBytes(5000);
    const std::string path = dir.Write("Split.log", input);
    // The same folder written another way still names the same file.
    SplitRequest request = AfterSize(path, dir.Folder() + "./", 2, kKiB);
    request.WriteLog = true;

    const std::string expected = "The output file " + dir.Folder() +
                                 "./Split.log is one of the files being read. Nothing was written.";
    ASSERT_TRUE(CheckSplitStart(request));
    EXPECT_EQ(CheckSplitStart(request)->Message, expected);

    RecordingJobControl jc;
    EXPECT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Refused);
    EXPECT_EQ(jc.refusals, std::vector<std::string>{expected});
    EXPECT_EQ(ReadAll(path), input);
    EXPECT_FALSE(FileExists(dir.Path("Split.log.001")));
    ExpectAbandoned(jc, JobSlot::Split);

    // Without a log nothing is the input, and the split runs.
    request.WriteLog = false;
    EXPECT_EQ(CheckSplitStart(request), std::nullopt);
    // A fresh recorder keeps the refused run's records out of this one. The input is still called
    // Split.log, but now the outputs are Split.log.001 to Split.log.003, which do not collide with
    // it.
    RecordingJobControl again;
    SplitPlainFile(request, again.SplitSlot());
    EXPECT_EQ(FileSizeOf(dir.Path("Split.log.003")), 904);
    EXPECT_EQ(ReadAll(path), input);
}

// A hard link is a second name for the same file, so the clash cannot be seen from the paths. It
// sits on the second of three parts: the missing x.001 shows that the outputs are checked before
// the first one is written.
TEST(SplitRefusalTest, PartThatIsALinkToTheInputIsRefusedBeforeAnyPartIsWritten) {
    TempDir in, out;
    const std::string input = PatternBytes(5000);
    const std::string path = in.Write("x", input);
    std::filesystem::create_hard_link(ToPath(path), ToPath(out.Path("x.002")));
    const SplitRequest request = AfterSize(path, out.Folder(), 2, kKiB);

    ASSERT_TRUE(CheckSplitStart(request));
    EXPECT_NE(CheckSplitStart(request)->Message.find(out.Path("x.002")), std::string::npos);
    RecordingJobControl jc;
    EXPECT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Refused);
    EXPECT_EQ(ReadAll(path), input);
    EXPECT_FALSE(FileExists(out.Path("x.001")));
    ExpectAbandoned(jc, JobSlot::Split);
}

// A count of 0 and a size of 0 both have no valid layout and must be refused before a part size is
// worked out from them.
TEST(SplitRefusalTest, RequestOutsideItsRangesTouchesNothing) {
    TempDir dir;
    const std::string path = dir.Write("x", "abc");
    RecordingJobControl jc;
    EXPECT_EQ(SplitPlainFile(IntoParts(path, dir.Folder(), 0), jc.SplitSlot()).Outcome,
              JobOutcome::Refused);
    EXPECT_FALSE(FileExists(dir.Path("x.001")));
    ExpectAbandoned(jc, JobSlot::Split);
    EXPECT_TRUE(CheckSplitStart(AfterSize(path, dir.Folder(), 0, kMB)));
}

// ---- Failed file operations: a missing folder, a full disk, a read-only folder ----

TEST(SplitFailureTest, MissingOutputFolderStopsWithTheSystemsError) {
    // Unlike a missing input, a missing output folder is not reported as a refusal: the job throws
    // FileError, and the slot must still be left as after an abandoned job.
    TempDir dir;
    const std::string path = dir.Write("x", PatternBytes(5000));
    RecordingJobControl jc;
    EXPECT_THROW(SplitPlainFile(AfterSize(path, dir.Path("nowhere/"), 2, kKiB), jc.SplitSlot()),
                 FileError);
    ExpectAbandoned(jc, JobSlot::Split);
}

// A failing disk without mounting anything: each file operation of the job fails in turn.
class SplitFaultTest : public ::testing::TestWithParam<FaultRow> {};

// 3 MiB into two parts makes 1572864 bytes each, so the kMiB in the DiskFullInAPart row falls
// inside part 1. The log is switched on because one row makes it fail and the contract is also
// given its path. The job goes in as a callable so that the helper can run it under the fault.
TEST_P(SplitFaultTest, StopsCleanlyWithTheSystemsErrorLoggedLast) {
    TempDir in, out;
    const std::string path = in.Write("movie.avi", PatternBytes(3 * kMiB));
    SplitRequest request = IntoParts(path, out.Folder(), 2);
    request.WriteLog = true;
    RecordingJobControl jc;
    ExpectFaultContract(GetParam(), jc, JobSlot::Split, {out.Folder(), out.Path("Split.log"), {}},
                        [&] { SplitPlainFile(request, jc.SplitSlot()); });
}

// clang-format off
const FaultRow kSplitFaults[] = {
    {"LogCannotBeCreated",  FileOperation::Open,  "Split.log",     EROFS,  0,    ""},
    {"InputUnreadable",     FileOperation::Read,  "movie.avi",     EIO,    0,    "Splitting file [1 of 2]"},
    {"PartCannotBeCreated", FileOperation::Open,  "movie.avi.002", EROFS,  0,    "Splitting file [2 of 2]"},
    {"DiskFullInAPart",     FileOperation::Write, "movie.avi.001", ENOSPC, kMiB, "Splitting file [1 of 2]"},
    {"PartCloseFails",      FileOperation::Close, "movie.avi.001", EIO,    0,    "Splitting file [1 of 2]"},
    {"PartNeverReachesTheDisk", FileOperation::Sync, "movie.avi.002", EIO, 0,    "Splitting file [2 of 2]"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, SplitFaultTest, ::testing::ValuesIn(kSplitFaults), kByLabel);

#ifdef __linux__
TEST(SplitFailureTest, FullDiskStopsTheJobAndLogsTheError) {
    TempDir in, out;
    const std::string path = in.Write("movie.avi", PatternBytes(3 * kMiB));
    // Folder() ends in a separator, so parent_path() strips that and yields the folder itself as
    // the mount point. The input lies in the other temporary folder, where the mount does not hide
    // it or use its space.
    TmpfsMount disk(PathToUtf8(ToPath(out.Folder()).parent_path()), "size=1m");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a 1 MiB tmpfs is not permitted here";

    SplitRequest request = IntoParts(path, out.Folder(), 2);
    request.WriteLog = true;
    RecordingJobControl jc;
    const FailedJob failed =
        ExpectFileError(jc, JobSlot::Split, [&] { SplitPlainFile(request, jc.SplitSlot()); });
    // A part needs 1.5 MiB and the disk holds 1 MiB, so the first part must fail and the second
    // must not be started.
    EXPECT_EQ(failed.path, out.Path("movie.avi.001"));
    EXPECT_EQ(jc.status, "Splitting file [1 of 2]");
    EXPECT_FALSE(FileExists(out.Path("movie.avi.002")));
    // The log keeps its lines up to the failure and ends with the error's text.
    const auto messages = LogMessages(out.Path("Split.log"));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), failed.text);
    EXPECT_EQ(messages[messages.size() - 2], "Start splitting movie.avi.001 [1 of 2]");
}

TEST(SplitFailureTest, ReadOnlyFolderStopsBeforeAnyPart) {
    TempDir in, out;
    const std::string path = in.Write("movie.avi", PatternBytes(5000));
    TmpfsMount disk(PathToUtf8(ToPath(out.Folder()).parent_path()), "", true);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a read-only tmpfs is not permitted here";

    // The file named in the error shows the order of work: with a log, Split.log is opened before
    // any part and fails first; without one, the first part is the first file to be created.
    for (const bool writeLog : {true, false}) {
        SplitRequest request = AfterSize(path, out.Folder(), 2, kKiB);
        request.WriteLog = writeLog;
        RecordingJobControl jc;
        const FailedJob failed =
            ExpectFileError(jc, JobSlot::Split, [&] { SplitPlainFile(request, jc.SplitSlot()); });
        EXPECT_EQ(failed.path, out.Path(writeLog ? "Split.log" : "movie.avi.001"));
    }
}
#endif

} // namespace
} // namespace trevo::test
