// Rejoining split parts: every layout a split makes comes back whole; gaps, parts of sizes
// no split makes, and outputs that are inputs are refused before anything is written; a
// part whose bytes changed is named by the check against FILE.md5 and nothing is written;
// parts are removed only after a passed check; numbers from 1000 on.
#include "split/rejoin.h"

#include "app/progress_text.h"
#include "digest_counter.h"
#include "fault_contract.h"
#include "job_checks.h"
#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "split/part_manifest.h"
#include "split/split_engine.h"
#include "split_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

// Splits bytes written as name (in a folder of its own) into parts in dir with the window's
// engine, with FILE.md5 beside them when asked; answers the first part's path.
std::string SplitInto(const TempDir& dir, const std::string& name, const std::string& bytes,
                      int parts, bool manifest) {
    // The original is written to a folder apart from dir, so dir starts with the parts alone and a
    // rebuilt file found there later can only come from the rejoin.
    TempDir in;
    return SplitIntoParts(in.Write(name, bytes), dir.Folder(), parts, manifest);
}

// Runs the job on the split slot of jc; the tests then read from the same jc which refusals and
// status texts the job reported and whether the slot was released.
JobResult Rejoin(const RejoinRequest& request, RecordingJobControl& jc) {
    return RejoinParts(request, jc.SplitSlot());
}

// ---- What a split makes comes back whole ----

struct LayoutCase {
    const char* label;
    std::size_t size;
    int parts;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.label;
}

// Each layout is paired with both values of the bool, so five layouts give ten tests: rebuilding
// has to work with FILE.md5 beside the parts and without it.
class RejoinLayoutTest : public ::testing::TestWithParam<std::tuple<LayoutCase, bool>> {};

TEST_P(RejoinLayoutTest, RebuildsTheFileBesideTheParts) {
    const auto& [c, manifest] = GetParam();
    TempDir dir;
    const std::string bytes = PatternBytes(c.size, 5);
    const std::string first = SplitInto(dir, "movie.avi", bytes, c.parts, manifest);
    // Taken after the split and before the rejoin, so that the later comparison shows exactly what
    // the rejoin added or removed.
    const Names before = NamesIn(dir.Folder());

    RecordingJobControl jc;
    // The empty output asks for the default, which is the parts' own folder and the name without
    // its number; false keeps the parts.
    const JobResult result = Rejoin({first, "", false}, jc);

    EXPECT_EQ(result.Outcome, JobOutcome::Finished) << result.RefusalMessage;
    // Empty in both variants: with a manifest the check passed, and without one there was no check
    // that could fail.
    EXPECT_EQ(result.FailedCheck, "");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch, here
    // up to about 3 MB each.
    EXPECT_TRUE(ReadAll(dir.Path("movie.avi")) == bytes);
    Names after = before;
    after.push_back("movie.avi");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(NamesIn(dir.Folder()), after) << "the parts stay, nothing else is left";
    EXPECT_FALSE(jc.Slot(JobSlot::Split).IsRunning());
}

// clang-format off
const LayoutCase kLayoutCases[] = {
    {"EqualParts",                    3000000, 3},
    {"LastPartShorter",               3000001, 3},
    {"OnePart",                       12345,   1},
    {"EmptyPartsAfterTheEnd",         10,      9}, // 2,2,2,2,2,0,0,0,0
    {"PartsAroundTheCopyBlock",       3 * 1048576 + 7, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Layouts, RejoinLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kLayoutCases), ::testing::Bool()),
                         [](const auto& info) {
                             // Joins the label and the bool into one name such as
                             // "EqualParts_Manifest", because names within a suite must differ.
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_Manifest" : "_NoManifest");
                         });

TEST(RejoinTest, OutputElsewhereAndNumbersFrom1000On) {
    TempDir dir, elsewhere;
    const std::string bytes = PatternBytes(1003, 2);
    const std::string first = SplitInto(dir, "data", bytes, 1003, true);
    ASSERT_EQ(first, dir.Path("data.0001"));
    ASSERT_TRUE(FileExists(dir.Path("data.1003")));
    // Names that read as part numbers but are not the ones a split of four digits writes are
    // no parts: three digits (another split's), five, too few, a longer name.
    dir.Write("data.001", "x");
    dir.Write("data.005", "x");
    dir.Write("data.00001", "x");
    dir.Write("data.01", "x");
    dir.Write("data.1004.bak", "x");

    RecordingJobControl jc;
    const JobResult result = Rejoin({first, elsewhere.Path("whole"), false}, jc);
    EXPECT_EQ(result.Outcome, JobOutcome::Finished) << result.RefusalMessage;
    EXPECT_TRUE(ReadAll(elsewhere.Path("whole")) == bytes);
    EXPECT_FALSE(FileExists(dir.Path("data")));

    std::filesystem::remove(ToPath(dir.Path("data.1000")));
    const auto refused = PlanRejoin({first, "", false}).Refused;
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Message, "Part data.1000 is missing; the parts found go up to data.1003.");
}

// ---- Refused before anything is written ----

struct RefusalCase {
    const char* label;
    // The parts' sizes as written (bytes of a pattern); -1 leaves that number out.
    std::vector<std::int64_t> sizes;
    // The hashes of "LIST" are those of an empty text and match none of the parts; that does not
    // matter, as these cases are refused over which parts exist, before any hash is compared.
    std::string manifest;  // FILE.md5's text, "" for none; "LIST" lists parts 1 to 5
    std::string firstPart; // relative to the folder
    // Appended to the folder as text, so "sub/../f.bin.002" reaches the job unsimplified. It
    // differs from the part's path as a string and must still be recognised as that part.
    std::string output;    // relative to the folder; "" for the default
    bool deleteParts;
    std::string message; // "DIR/" stands for the folder
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class RejoinRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RejoinRefusalTest, SaysWhyAndWritesNothing) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    WriteParts(dir, "f.bin", c.sizes);
    std::string manifest = c.manifest;
    if (manifest == "LIST") {
        manifest.clear();
        for (int i = 1; i <= 5; ++i)
            manifest += Md5Of("") + "  " + SplitPartName("f.bin", i, 3) + "\n";
    }
    if (!manifest.empty())
        dir.Write("f.bin.md5", manifest);
    const Names before = NamesIn(dir.Folder());
    RejoinRequest request{dir.Path(c.firstPart), c.output.empty() ? "" : dir.Path(c.output),
                          c.deleteParts};

    RecordingJobControl jc;
    const JobResult result = Rejoin(request, jc);

    std::string message = c.message;
    for (std::size_t at; (at = message.find("DIR/")) != std::string::npos;)
        message.replace(at, 4, dir.Folder());
    EXPECT_EQ(result.Outcome, JobOutcome::Refused);
    EXPECT_EQ(result.RefusalMessage, message);
    EXPECT_EQ(jc.refusals, Names{message});
    ExpectAbandoned(jc, JobSlot::Split);
    EXPECT_EQ(NamesIn(dir.Folder()), before);
}

// clang-format off
const RefusalCase kRefusalCases[] = {
    {"MissingPart", {100, 100, -1, 100, 40}, "", "f.bin.001", "", false,
     "Part f.bin.003 is missing; the parts found go up to f.bin.005."},
    {"MissingLastPartTheManifestLists", {100, 100, 100, 100}, "LIST", "f.bin.001", "", false,
     "Part f.bin.005 is missing; f.bin.md5 lists 5 parts."},
    {"PartTheManifestDoesNotList", {100, 100, 100, 100, 100, 5}, "LIST", "f.bin.001", "", false,
     "Part f.bin.006 is not listed in f.bin.md5."},
    {"ShortMiddlePart", {100, 100, 60, 100, 40}, "", "f.bin.001", "", false,
     "Part f.bin.003 holds 60 bytes, fewer than the 100 bytes of f.bin.001, and is not the last part."},
    {"ShortPartThenEmptyThenData", {100, 30, 0, 5}, "", "f.bin.001", "", false,
     "Part f.bin.002 holds 30 bytes, fewer than the 100 bytes of f.bin.001, and is not the last part."},
    {"OversizedLastPart", {100, 100, 101}, "", "f.bin.001", "", false,
     "The last part f.bin.003 holds 101 bytes, more than the 100 bytes of f.bin.001."},
    {"OversizedMiddlePart", {100, 150, 100}, "", "f.bin.001", "", false,
     "Part f.bin.002 holds 150 bytes, more than the 100 bytes of f.bin.001."},
    {"NotAFirstPart", {100, 100}, "", "f.bin.002", "", false,
     "DIR/f.bin.002 is not the first part of a split: its name does not end in .001."},
    {"DeleteWithoutManifest", {100, 50}, "", "f.bin.001", "", true,
     "The parts are removed only after the rebuilt file has passed its check against "
     "DIR/f.bin.md5, and there is none. Nothing was written."},
    {"OutputIsAPart", {100, 50}, "", "f.bin.001", "sub/../f.bin.002", false,
     "The output file DIR/sub/../f.bin.002 is one of the files being read. Nothing was written."},
    {"ManifestOfAnotherShape", {100, 50}, "hello\n", "f.bin.001", "", false,
     "DIR/f.bin.md5: line 1 is not a line of md5sum's format."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RejoinRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RejoinRefusalTest, MissingFirstPartGivesTheSystemsReason) {
    TempDir dir;
    RecordingJobControl jc;
    const JobResult result = Rejoin({dir.Path("none.001"), "", false}, jc);
    EXPECT_EQ(result.Outcome, JobOutcome::Refused);
    // Only the start is compared, the path and ": ", because the reason after it comes from the
    // system and its wording differs between platforms. rfind with position 0 matches at the start
    // or not at all.
    EXPECT_EQ(result.RefusalMessage.rfind(dir.Path("none.001") + ": ", 0), 0u)
        << result.RefusalMessage;
    EXPECT_EQ(NamesIn(dir.Folder()), Names{});
}

// ---- The check against FILE.md5 ----

TEST(RejoinCheckTest, EveryChangedPartIsNamedAndNothingIsWritten) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000, 3);
    // 5000 bytes in 5 parts is 1000 bytes each. The parts replaced below keep that size, so the
    // rules on sizes have nothing to refuse and the job gets as far as the check.
    const std::string first = SplitInto(dir, "f.bin", bytes, 5, true);
    // Same sizes, other bytes: only the check can tell.
    WriteAll(dir.Path("f.bin.002"), PatternBytes(1000, 8));
    WriteAll(dir.Path("f.bin.004"), PatternBytes(1000, 9));
    const Names before = NamesIn(dir.Folder());

    // Asking for the parts to be deleted must make no difference when the check fails, so both
    // rounds start from the same files and have to leave them as they were.
    for (const bool deleteParts : {false, true}) {
        SCOPED_TRACE(deleteParts ? "deleting parts" : "keeping parts");
        RecordingJobControl jc;
        const JobResult result = Rejoin({first, "", deleteParts}, jc);
        // A failed check is not a refusal: the job ran to its end, and FailedCheck carries the bad
        // news. A caller that looks at the outcome alone would miss it.
        EXPECT_EQ(result.Outcome, JobOutcome::Finished);
        // Six files are five parts and the whole. The whole f.bin is counted as failed as well,
        // because its bytes contain the two changed parts.
        EXPECT_EQ(result.FailedCheck,
                  "3 of 6 files failed the check: f.bin.002, f.bin.004, f.bin.");
        EXPECT_EQ(NamesIn(dir.Folder()), before) << "no output, no temporary, every part kept";
        EXPECT_TRUE(result.Notes.empty());
    }
}

TEST(RejoinCheckTest, PartsAreRemovedOnlyAfterThePassedCheck) {
    TempDir dir;
    const std::string bytes = PatternBytes(5000, 3);
    const std::string first = SplitInto(dir, "f.bin", bytes, 4, true);
    RecordingJobControl jc;
    const JobResult result = Rejoin({first, "", true}, jc);
    EXPECT_EQ(result.FailedCheck, "");
    EXPECT_EQ(result.Notes, (Names{"Removed 4 of the 4 parts.", "Removed f.bin.md5."}));
    EXPECT_TRUE(ReadAll(dir.Path("f.bin")) == bytes);
    EXPECT_EQ(NamesIn(dir.Folder()), Names{"f.bin"});
}

// ---- Only what FILE.md5 lists is digested ----

// Leaves only the parts' lines in the checksum list of f.bin.
void DropWholeFileFromList(const std::string& listPath) {
    const std::string text = ReadAll(listPath);
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        if (line.find("f.bin.") != std::string::npos)
            kept += line;
        start = end;
    }
    ASSERT_NE(kept, text) << "the list names the whole file";
    WriteAll(listPath, kept);
}

enum class Listed { Nothing, Parts, PartsAndWhole };

struct DigestNeedCase {
    const char* label;
    Listed listed;
    int digestsPerByte; // how often each byte of the file is digested
};

void PrintTo(const DigestNeedCase& c, std::ostream* os) {
    *os << c.label;
}

class RejoinDigestTest : public ::testing::TestWithParam<DigestNeedCase> {};

// The same bytes, texts and bars whether or not there is something to compare the digests
// with; a digest is taken only of what FILE.md5 lists.
TEST_P(RejoinDigestTest, DigestsOnlyWhatTheListWillCompare) {
    const DigestNeedCase& c = GetParam();
    TempDir dir;
    const std::string bytes = PatternBytes(3 * 1048576 + 4321, 6);
    const std::string first = SplitInto(dir, "f.bin", bytes, 3, c.listed != Listed::Nothing);
    if (c.listed == Listed::Parts)
        DropWholeFileFromList(dir.Path("f.bin.md5"));

    RecordingJobControl jc;
    JobResult result;
    std::int64_t digested = 0;
    {
        DigestCounter counter;
        result = Rejoin({first, "", false}, jc);
        digested = counter.Bytes();
    }
    EXPECT_EQ(result.Outcome, JobOutcome::Finished) << result.RefusalMessage;
    EXPECT_EQ(result.FailedCheck, "");
    EXPECT_TRUE(ReadAll(dir.Path("f.bin")) == bytes);
    EXPECT_EQ(digested, c.digestsPerByte * static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(jc.statuses, (Names{"Rejoining part [1 of 3]", "Rejoining part [2 of 3]",
                                  "Rejoining part [3 of 3]", "Split done"}));
    // Each part's bar: its blocks, moved as the bytes arrive, then the next part.
    const int current = RecordingJobControl::BarIndex(Bar::CurrentFile);
    const int all = RecordingJobControl::BarIndex(Bar::AllFiles);
    EXPECT_EQ(jc.barPositions[all], (std::vector<std::int32_t>{0, 1, 2, 3, 0}));
    const std::int32_t partBlocks = BarBlocks(1048576 + 1441);
    EXPECT_EQ(jc.barMaxima[current].front(), partBlocks);
    EXPECT_EQ(jc.barPositions[current].back(), 0);
    EXPECT_EQ(*std::max_element(jc.barPositions[current].begin(), jc.barPositions[current].end()),
              partBlocks);
}

// clang-format off
const DigestNeedCase kDigestNeedCases[] = {
    {"NoListNoDigest",        Listed::Nothing,       0},
    {"PartsListedOnly",       Listed::Parts,         1},
    {"PartsAndWholeListed",   Listed::PartsAndWhole, 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RejoinDigestTest, ::testing::ValuesIn(kDigestNeedCases),
                         [](const auto& info) { return std::string(info.param.label); });

// With the whole file left out of FILE.md5, a part whose bytes changed is still found.
TEST(RejoinCheckTest, ChangedPartFailsAListWithoutTheWholeFile) {
    TempDir dir;
    const std::string first = SplitInto(dir, "f.bin", PatternBytes(5000, 3), 5, true);
    DropWholeFileFromList(dir.Path("f.bin.md5"));
    WriteAll(dir.Path("f.bin.003"), PatternBytes(1000, 8));
    RecordingJobControl jc;
    const JobResult result = Rejoin({first, "", false}, jc);
    EXPECT_EQ(result.FailedCheck, "1 of 5 files failed the check: f.bin.003.");
    EXPECT_FALSE(FileExists(dir.Path("f.bin")));
}

// ---- Abort and failures ----

TEST(RejoinTest, AbortLeavesNothingButTheParts) {
    TempDir dir;
    const std::string first = SplitInto(dir, "big", PatternBytes(6 * 1048576, 4), 3, true);
    // The output name is already taken. The old file has to survive an abort, so the new bytes
    // must not go into it while the job is still running.
    WriteAll(dir.Path("big"), "an earlier file of the name");
    const Names before = NamesIn(dir.Folder());
    RecordingJobControl jc;
    // The abort comes at the second of three parts of 2 MiB each, when the job is well under way
    // and there is something to clean up.
    AbortOnStatus(jc, JobSlot::Split, "Rejoining part [2 of 3]");
    // Deletion is requested here too: an aborted job must not remove parts either.
    EXPECT_EQ(Rejoin({first, "", true}, jc).Outcome, JobOutcome::Aborted);
    EXPECT_EQ(NamesIn(dir.Folder()), before);
    EXPECT_EQ(ReadAll(dir.Path("big")), "an earlier file of the name");
}

TEST(RejoinTest, PartThatShrinksWhileReadIsAFileErrorAndLeavesNoTemporary) {
    TempDir dir;
    const std::string first = SplitInto(dir, "big", PatternBytes(6 * 1048576, 4), 2, false);
    RecordingJobControl jc;
    bool cut = false;
    // The hook runs while the job is pumping and changes the folder under it. Part 1 is being
    // read, so part 2 was already planned with 3 MiB and is then cut to 1000 bytes before its
    // turn.
    jc.onPump = [&](RecordingJobControl& j) {
        if (!cut && j.status == "Rejoining part [1 of 2]") {
            // Once is enough; the flag keeps later pumps with the same status from cutting the
            // file again.
            std::filesystem::resize_file(ToPath(dir.Path("big.002")), 1000);
            cut = true;
        }
    };
    // The plan was accepted, so this is no longer a refusal but an exception. The slot must still
    // be released and the partly written output removed on the way out.
    EXPECT_THROW(Rejoin({first, "", false}, jc), FileError);
    ExpectAbandoned(jc, JobSlot::Split);
    EXPECT_EQ(TemporariesIn(dir.Folder()), Names{});
    EXPECT_FALSE(FileExists(dir.Path("big")));
}

} // namespace
} // namespace trevo::test
