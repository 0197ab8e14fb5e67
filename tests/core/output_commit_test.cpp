// Outputs committed together: the earlier set of names is replaced whole, a name that cannot
// take a file fails the commit before anything changes, a failure at any rename puts the
// earlier files back, a process killed at any step leaves what the next recovery turns into
// the earlier set or the new one, and two commits at once leave one whole set.
#include "platform/output_commit.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "temp_dir.h"
#ifndef _WIN32
#include "crash.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace trevo::test {
namespace {

// A set of two files as a join leaves it: index first (the commit's first output), data.
struct Pair {
    std::string index, data;
    friend bool operator==(const Pair&, const Pair&) = default;
};

constexpr const char* kMissing = "(missing)";

std::string Contents(const std::string& path) {
    return FileExists(path) ? ReadAll(path) : kMissing;
}

class CommitTogetherTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string index = dir.Path("a.txt.lofi");
    std::string data = dir.Path("a.txt.lof");

    Pair OnDisk() const { return {Contents(index), Contents(data)}; }

    // Writes the new pair under temporaries and commits it.
    void CommitNew(const Pair& pair) {
        OutputFile i, d;
        i.Create(index);
        d.Create(data);
        i.Stream().Write(pair.index.data(), pair.index.size());
        d.Stream().Write(pair.data.data(), pair.data.size());
        PendingOutputs pending;
        pending.Add(i);
        pending.Add(d);
        pending.Commit();
    }

    void WriteOld(const Pair& pair) {
        if (pair.index != kMissing)
            WriteAll(index, pair.index);
        if (pair.data != kMissing)
            WriteAll(data, pair.data);
    }

    // Names other than the set's own: temporaries of unfinished outputs and hidden backups.
    std::vector<std::string> Others() const {
        std::vector<std::string> others;
        for (const std::string& name : NamesIn(dir.Folder()))
            if (name != "a.txt.lofi" && name != "a.txt.lof")
                others.push_back(name);
        return others;
    }
};

const Pair kOld{"old index", "old data"};
const Pair kNew{"new index", "new data!"};

TEST_F(CommitTogetherTest, ReplacesTheEarlierPairAndLeavesNothingElse) {
    WriteOld(kOld);
    CommitNew(kNew);
    EXPECT_EQ(OnDisk(), kNew);
    EXPECT_TRUE(Others().empty());
}

TEST_F(CommitTogetherTest, AFolderUnderOneNameFailsBeforeAnyNameChanges) {
    WriteAll(index, kOld.index);
    std::filesystem::create_directory(ToPath(data));
    try {
        CommitNew(kNew);
        FAIL() << "the commit should have failed";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code(), EISDIR);
        EXPECT_EQ(error.Path(), data);
    }
    EXPECT_EQ(Contents(index), kOld.index);
    EXPECT_TRUE(IsDirectory(data));
    EXPECT_TRUE(Others().empty());
}

// The commit of a pair whose both names exist renames four times: the two earlier files aside
// (index, data), then the new data and the new index into place.
class FailingCommitStep : public CommitTogetherTest, public ::testing::WithParamInterface<int> {};

TEST_P(FailingCommitStep, PutsTheEarlierPairBackAndRemovesTheNewOne) {
    WriteOld(kOld);
    int step = 0;
    SetFileFaultHook(
        [&step, failAt = GetParam()](FileOperation op, const std::string&, std::int64_t) {
            return op == FileOperation::Rename && step++ == failAt ? EIO : 0;
        });
    EXPECT_THROW(CommitNew(kNew), FileError);
    SetFileFaultHook({});
    EXPECT_EQ(OnDisk(), kOld);
    EXPECT_TRUE(Others().empty());
}

INSTANTIATE_TEST_SUITE_P(EachRename, FailingCommitStep, ::testing::Range(0, 4));

// After a power cut the journal must be whole and under its name, or the recovery cannot tell
// where the earlier files went: it is flushed, then its folder, before any name changes; the
// new names are flushed before the earlier files are removed.
TEST_F(CommitTogetherTest, TheJournalReachesTheDiskBeforeTheFirstRename) {
    WriteOld(kOld);
    std::vector<std::pair<FileOperation, std::string>> events;
    SetFileFaultHook([&events](FileOperation op, const std::string& path, std::int64_t) {
        if (op == FileOperation::Sync || op == FileOperation::Rename || op == FileOperation::Remove)
            events.emplace_back(op, path);
        return 0;
    });
    CommitNew(kNew);
    SetFileFaultHook({});
    const auto at = [&](FileOperation op, const std::string& path) {
        return std::find(events.begin(), events.end(), std::pair(op, path)) - events.begin();
    };
    const auto firstRename =
        std::find_if(events.begin(), events.end(),
                     [](const auto& e) { return e.first == FileOperation::Rename; }) -
        events.begin();
    const auto journal = at(FileOperation::Sync, CommitJournalPath(index));
    ASSERT_LT(journal, firstRename) << "the journal was not flushed before the first rename";
    const auto folderAfterJournal = std::find(events.begin() + journal, events.end(),
                                              std::pair(FileOperation::Sync, dir.Folder())) -
                                    events.begin();
    EXPECT_LT(folderAfterJournal, firstRename) << "the journal's name was not flushed";
    const auto lastRename =
        events.rend() - std::find_if(events.rbegin(), events.rend(), [](const auto& e) {
            return e.first == FileOperation::Rename;
        });
    const auto folderAfterNames = std::find(events.begin() + lastRename, events.end(),
                                            std::pair(FileOperation::Sync, dir.Folder())) -
                                  events.begin();
    const auto firstRemoval =
        std::find_if(events.begin() + lastRename, events.end(),
                     [](const auto& e) { return e.first == FileOperation::Remove; }) -
        events.begin();
    EXPECT_LT(folderAfterNames, firstRemoval)
        << "the earlier files went before the new names reached the disk";
    EXPECT_LT(firstRemoval, static_cast<std::ptrdiff_t>(events.size()));
    EXPECT_EQ(OnDisk(), kNew);
}

TEST(CommitBackupPath, KeepsWithinTheLengthLimitAndApartForLongNames) {
    const std::string longName(250, 'n');
    for (const std::string& name : {std::string("a.txt.lof"), longName + ".lofi"}) {
        const std::string backup = CommitBackupPath("/some/folder/" + name);
        EXPECT_EQ(ExtractFilePath(backup), "/some/folder/");
        EXPECT_LE(ExtractFileName(backup).size(), kMaxFileNameBytes);
        EXPECT_LE(ExtractFileName(CommitJournalPath("/f/" + name)).size(), kMaxFileNameBytes);
    }
    // The LOF and LOFi of a very long name keep backups of their own.
    EXPECT_NE(CommitBackupPath(longName + ".lof"), CommitBackupPath(longName + ".lofi"));
}

#ifndef _WIN32

// A killed commit, for each earlier state of the names and each step it may die before.
struct KilledCase {
    Pair before;
    int stopAt;
};

class KilledCommit : public CommitTogetherTest, public ::testing::WithParamInterface<KilledCase> {};

TEST_P(KilledCommit, LeavesWhatRecoveryTurnsIntoTheEarlierPairOrTheNewOne) {
    const KilledCase c = GetParam();
    WriteOld(c.before);
    const bool died = RunUntilCommitStep(c.stopAt, [&] { CommitNew(kNew); });
    const Pair left = OnDisk();
    // Under their own names the files are never a mixture of the two sets.
    if (left != kNew && left != c.before) {
        EXPECT_TRUE(left.index == kMissing || left.data == kMissing)
            << "mixed set: " << left.index << " / " << left.data;
    }
    RecoverInterruptedCommit(index);
    const Pair recovered = OnDisk();
    EXPECT_TRUE(recovered == kNew || recovered == c.before)
        << recovered.index << " / " << recovered.data;
    if (!died) {
        EXPECT_EQ(recovered, kNew);
    }
    // Nothing of the dead commit stays: no backup, no journal, no temporary.
    EXPECT_TRUE(Others().empty());
    // The next commit of the same names finds nothing in its way.
    CommitNew(Pair{"third index", "third data"});
    EXPECT_EQ(OnDisk(), (Pair{"third index", "third data"}));
}

std::vector<KilledCase> KilledCases() {
    std::vector<KilledCase> cases;
    for (const Pair& before :
         {kOld, Pair{"old index", kMissing}, Pair{kMissing, "old data"}, Pair{kMissing, kMissing}})
        for (int step = 0; step <= 6; ++step)
            cases.push_back({before, step});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachStep, KilledCommit, ::testing::ValuesIn(KilledCases()));

#endif

TEST_F(CommitTogetherTest, TwoCommitsAtOnceLeaveOneWholePair) {
    WriteOld(kOld);
    const auto commitMany = [this](char letter) {
        for (int i = 0; i < 40; ++i)
            CommitNew(Pair{std::string(3, letter), std::string(5, letter)});
    };
    std::thread a(commitMany, 'a');
    std::thread b(commitMany, 'b');
    a.join();
    b.join();
    const Pair left = OnDisk();
    EXPECT_TRUE(left == (Pair{"aaa", "aaaaa"}) || left == (Pair{"bbb", "bbbbb"}))
        << left.index << " / " << left.data;
    EXPECT_TRUE(Others().empty());
}

} // namespace
} // namespace trevo::test
