// Verifying a set where it lies: each entry's verdict (right, wrong, short, no hash) from
// one front-to-back read of the data, a LOFx's index never taken for data, a damaged index
// said and counted, aborts, refused starts, and nothing written.
#include "extract/verify_set.h"

#include "formats/lof_format.h"
#include "job_checks.h"
#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "recording_job_control.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

// What one callback reported, kept apart from the stored hash. The defaulted comparison lets a
// test check a whole list at once, so a missing, extra or reordered verdict fails as surely as a
// wrong one.
struct Seen {
    std::string name;
    EntryVerdict verdict;
    std::int64_t bytesFound;
    bool operator==(const Seen&) const = default;
};

// Lets GoogleTest print a readable list on a mismatch; the verdict shows as its enumerator's
// number, so a:0:3 is entry a, verdict 0, 3 bytes found.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.name << ":" << static_cast<int>(s.verdict) << ":" << s.bytesFound;
}

// Runs each test on both kinds of set: the parameter is true for a LOFx and false for a LOFi with
// its separate data file. The expectations are shared, so the two kinds must give the same
// verdicts and messages.
class VerifySetTest : public ::testing::TestWithParam<bool> {
  protected:
    std::string Write(const LofSet& set) {
        return GetParam() ? WriteLofx(dir, "set.lofx", set) : WriteLofiSet(dir, "set.lofi", set);
    }
    // Runs the job in the Split slot and appends each verdict to seen in the order of the calls.
    // Nothing clears seen, so a second call in one test would add to the first one's list.
    JobResult Verify(const std::string& path) {
        return VerifySet({path}, jc.SplitSlot(), [this](const VerifiedEntry& v) {
            seen.push_back({v.Name, v.Verdict, v.BytesFound});
            // Only these two verdicts come from comparing hashes. A Short entry may have no stored
            // hash, as e in the first test, so its length is not checked.
            if (v.Verdict == EntryVerdict::Ok || v.Verdict == EntryVerdict::Failed) {
                EXPECT_EQ(v.StoredHash.size(), 32u);
            }
        });
    }

    TempDir dir;
    RecordingJobControl jc;
    std::vector<Seen> seen;
};

TEST_P(VerifySetTest, EachEntryGetsItsVerdictAndNothingIsWritten) {
    LofSet set = BuildLofSet({Hashed("a", PatternBytes(3 * 1048576 + 5, 1)),
                              FixtureEntry("dir/b\x1b", "bbb", Md5Of("xxx")), Unhashed("c", "ccc"),
                              Hashed("junk", "").WithMarker("JUNK"), Hashed("empty", ""),
                              Hashed("d", PatternBytes(5000, 2)), Unhashed("e", "eeee")});
    // The data ends 3000 bytes into d: d and e are short, whatever e's hash.
    set.data.resize(set.data.size() - 2000 - 4);
    const std::string path = Write(set);
    // Taken after the set is written, so that its own files belong to both lists and only
    // something the job adds or removes shows.
    const Names before = NamesIn(dir.Folder());

    const JobResult result = Verify(path);

    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    // The JUNK entry gets no verdict. In a LOFx the index must not fill up the missing data, so d
    // stops at 3000 of its 5000 bytes for both kinds.
    EXPECT_EQ(seen, (std::vector<Seen>{{"a", EntryVerdict::Ok, 3 * 1048576 + 5},
                                       {"dir/b\x1b", EntryVerdict::Failed, 3},
                                       {"c", EntryVerdict::NoHash, 3},
                                       {"empty", EntryVerdict::Ok, 0},
                                       {"d", EntryVerdict::Short, 3000},
                                       {"e", EntryVerdict::Short, 0}}));
    // Numbers count only the entries reported: with junk left out, d is 5 and e is 6. c has no
    // hash and is not counted as failed, and the control character in b's name is written as an
    // escape.
    EXPECT_EQ(result.FailedCheck, "3 of 6 files failed the check: [2]dir/b\\x1b, [5]d, [6]e.");
    EXPECT_TRUE(result.Notes.empty());
    EXPECT_EQ(NamesIn(dir.Folder()), before);
    EXPECT_EQ(jc.statuses.back(), "Split done");
    EXPECT_FALSE(jc.Slot(JobSlot::Split).IsRunning());
}

TEST_P(VerifySetTest, AllRightGivesNoFailedCheck) {
    const std::string path = Write(BuildLofSet({Hashed("a", "abc"), Unhashed("b", "de")}));
    const JobResult result = Verify(path);
    EXPECT_EQ(result.FailedCheck, "");
    EXPECT_EQ(seen,
              (std::vector<Seen>{{"a", EntryVerdict::Ok, 3}, {"b", EntryVerdict::NoHash, 2}}));
}

TEST_P(VerifySetTest, DamagedIndexIsSaidWhereAndCounted) {
    LofSet set = BuildLofSet({Hashed("a", "abc"), Hashed("b", "defg")});
    const std::size_t second = kEntryHeaderSize + 2; // after "a" and its zero
    // Eight bytes of 0xFF make a signed 64-bit -1 in either byte order.
    for (int i = 0; i < 8; ++i)                      // a negative name length
        set.index[second + 44 + i] = static_cast<char>(0xFF);
    const JobResult result = Verify(Write(set));
    EXPECT_EQ(seen, (std::vector<Seen>{{"a", EntryVerdict::Ok, 3}}));
    EXPECT_EQ(result.Notes,
              Names{"The index is damaged after entry 1; the entries after it were not read."});
    // A damaged index fails the check even though the entry before the damage is right.
    EXPECT_EQ(result.FailedCheck, "The index is damaged; the 1 files read passed the check.");
}

TEST_P(VerifySetTest, AbortStopsBetweenBlocks) {
    const std::string path = Write(
        BuildLofSet({Hashed("a", PatternBytes(100, 1)), Hashed("b", PatternBytes(4 * 1048576, 2)),
                     Hashed("c", PatternBytes(100, 3))}));
    // Asks for the abort once b is announced. Its 4 MiB leave blocks still to read, so b gets no
    // verdict although its reading may have begun, and c is not reached.
    jc.onPump = [](RecordingJobControl& j) {
        if (j.status == "Verifying file [2 of 3]" && j.Slot(JobSlot::Split).IsRunning())
            j.Slot(JobSlot::Split).RequestAbort();
    };
    const JobResult result = Verify(path);
    EXPECT_EQ(result.Outcome, JobOutcome::Aborted);
    EXPECT_EQ(seen, (std::vector<Seen>{{"a", EntryVerdict::Ok, 100}}));
    EXPECT_EQ(result.FailedCheck, "");
}

// An index of gigabytes takes many seconds to read: the abort is seen between its blocks.
TEST_P(VerifySetTest, AbortWhileAHugeIndexIsReadStopsTheReading) {
    // The cast comes before the shift because 4 << 30 does not fit a 32-bit int.
    const std::string path =
        WriteSparseIndexSet(dir, GetParam() ? "huge.lofx" : "huge.lofi", std::uintmax_t{4} << 30);
    jc.onPump = [](RecordingJobControl& j) {
        if (j.pumps == 3)
            j.Slot(JobSlot::Split).RequestAbort();
    };
    const JobResult result = Verify(path);
    EXPECT_EQ(result.Outcome, JobOutcome::Aborted);
    // The request comes at pump 3, which leaves room for one more pump before the job must stop.
    EXPECT_LE(jc.pumps, 4) << "the index was read on after the abort";
    EXPECT_TRUE(result.Notes.empty()) << "an index not read to its end is no damaged one";
    EXPECT_TRUE(seen.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, VerifySetTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Lofx" : "Lofi"; });

TEST(VerifySetRefusalTest, PathsThatAreNoSetAreRefused) {
    TempDir dir;
    const std::string orphan = dir.Write("orphan.lofi", BuildLofSet({Hashed("a", "abc")}).index);
    const std::string other = dir.Write("plain.txt", "abc");
    // The orphan is an index without its data file; the message names that file, which is the path
    // less its final "i". A file of another kind is refused without any message.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Please load a LOFi/LOFx file."},
        {orphan, "LOF file " + orphan.substr(0, orphan.size() - 1) + " not found."},
        {other, ""},
    };
    for (const auto& [path, message] : cases) {
        RecordingJobControl jc;
        bool told = false;
        const JobResult result =
            VerifySet({path}, jc.SplitSlot(), [&](const VerifiedEntry&) { told = true; });
        EXPECT_EQ(result.Outcome, JobOutcome::Refused) << path;
        EXPECT_EQ(result.RefusalMessage, message);
        EXPECT_FALSE(told);
        ExpectAbandoned(jc, JobSlot::Split);
    }
}

TEST(VerifySetFailureTest, LofxShorterThanItsTrailerIsADamagedIndex) {
    TempDir dir;
    const std::string path = dir.Write("cut.lofx", "abc");
    RecordingJobControl jc;
    const JobResult result = VerifySet({path}, jc.SplitSlot(), [](const VerifiedEntry&) {});
    // A truncated LOFx is not refused like the paths above: the job runs to its end and reports
    // the damage as a failed check.
    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    EXPECT_EQ(result.FailedCheck, "The index is damaged; no entry could be read.");
}

} // namespace
} // namespace trevo::test
