// Outputs committed together: the earlier set of names is replaced whole, a name that cannot
// take a file fails the commit before anything changes, a failure at any rename puts the
// earlier files back, a process killed at any step leaves what the next recovery turns into
// the earlier set or the new one, and two commits at once leave one whole set.
#include "platform/output_commit.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "platform/temporaries.h"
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

#ifndef _WIN32
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// The lines the recovery tells of journals it leaves alone, while it lives.
class CommitWarnings {
  public:
    CommitWarnings() {
        SetCommitWarningHook([this](const std::string& line) { lines.push_back(line); });
    }
    ~CommitWarnings() { SetCommitWarningHook({}); }
    CommitWarnings(const CommitWarnings&) = delete;
    CommitWarnings& operator=(const CommitWarnings&) = delete;
    std::vector<std::string> lines;
};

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
    {
        // The dead commit's own journal is trusted.
        const CommitWarnings warnings;
        RecoverInterruptedCommit(index);
        EXPECT_EQ(warnings.lines, std::vector<std::string>{});
    }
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

// ---- One output that takes the place of two other names (a LOFx of its LOF and LOFi) ----

struct Trio {
    std::string lofx, lof, lofi;
    friend bool operator==(const Trio&, const Trio&) = default;
};

void PrintTo(const Trio& t, std::ostream* os) {
    *os << "{" << t.lofx << " / " << t.lof << " / " << t.lofi << "}";
}

const Trio kNewLofx{"new lofx", kMissing, kMissing};

class ReplacingCommitTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string lofx = dir.Path("a.txt.lofx");
    std::string lof = dir.Path("a.txt.lof");
    std::string lofi = dir.Path("a.txt.lofi");

    Trio OnDisk() const { return {Contents(lofx), Contents(lof), Contents(lofi)}; }

    void WriteOld(const Trio& t) {
        for (const auto& [path, bytes] :
             {std::pair(lofx, t.lofx), std::pair(lof, t.lof), std::pair(lofi, t.lofi)})
            if (bytes != kMissing)
                WriteAll(path, bytes);
    }

    void CommitLofx() {
        OutputFile x;
        x.Create(lofx);
        x.Stream().Write(kNewLofx.lofx.data(), kNewLofx.lofx.size());
        PendingOutputs pending;
        pending.Add(x);
        pending.Remove(lof);
        pending.Remove(lofi);
        pending.Commit();
    }

    std::vector<std::string> Others() const {
        std::vector<std::string> others;
        for (const std::string& name : NamesIn(dir.Folder()))
            if (name != "a.txt.lofx" && name != "a.txt.lof" && name != "a.txt.lofi")
                others.push_back(name);
        return others;
    }
};

const Trio kOldTrios[] = {
    {kMissing, "old data", "old index"}, {"old lofx", "old data", "old index"},
    {kMissing, "old data", kMissing},    {"old lofx", kMissing, "old index"},
    {kMissing, kMissing, kMissing},
};

TEST_F(ReplacingCommitTest, TheNewOutputTakesThePlaceOfTheOtherNames) {
    for (const Trio& before : kOldTrios) {
        SCOPED_TRACE(::testing::PrintToString(before));
        WriteOld(before);
        CommitLofx();
        EXPECT_EQ(OnDisk(), kNewLofx);
        EXPECT_TRUE(Others().empty());
        std::filesystem::remove(ToPath(lofx));
    }
}

TEST_F(ReplacingCommitTest, AFolderUnderANameToClearFailsBeforeAnyNameChanges) {
    WriteAll(lofi, "old index");
    std::filesystem::create_directory(ToPath(lof));
    try {
        CommitLofx();
        FAIL() << "the commit should have failed";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code(), EISDIR);
        EXPECT_EQ(error.Path(), lof);
    }
    EXPECT_EQ(Contents(lofi), "old index");
    EXPECT_FALSE(PathExists(lofx));
    EXPECT_TRUE(Others().empty());
}

// With all three names taken the commit renames four times: the three earlier files aside,
// then the new one into place.
class FailingReplacingStep : public ReplacingCommitTest,
                             public ::testing::WithParamInterface<int> {};

TEST_P(FailingReplacingStep, PutsEveryEarlierFileBack) {
    const Trio before{"old lofx", "old data", "old index"};
    WriteOld(before);
    int step = 0;
    SetFileFaultHook(
        [&step, failAt = GetParam()](FileOperation op, const std::string&, std::int64_t) {
            return op == FileOperation::Rename && step++ == failAt ? EIO : 0;
        });
    EXPECT_THROW(CommitLofx(), FileError);
    SetFileFaultHook({});
    EXPECT_EQ(OnDisk(), before);
    EXPECT_TRUE(Others().empty());
}

INSTANTIATE_TEST_SUITE_P(EachRename, FailingReplacingStep, ::testing::Range(0, 4));

#ifndef _WIN32

struct KilledReplacingCase {
    Trio before;
    int stopAt;
};

void PrintTo(const KilledReplacingCase& c, std::ostream* os) {
    PrintTo(c.before, os);
    *os << " step " << c.stopAt;
}

class KilledReplacingCommit : public ReplacingCommitTest,
                              public ::testing::WithParamInterface<KilledReplacingCase> {};

TEST_P(KilledReplacingCommit, LeavesTheEarlierFilesOrTheNewOneNeverBothNorNeither) {
    const KilledReplacingCase c = GetParam();
    WriteOld(c.before);
    const bool died = RunUntilCommitStep(c.stopAt, [&] { CommitLofx(); });
    // Under their names, the new output never stands beside an earlier file it replaces.
    const Trio left = OnDisk();
    if (left.lofx == kNewLofx.lofx) {
        EXPECT_EQ(left, kNewLofx);
    }
    {
        const CommitWarnings warnings;
        RecoverInterruptedCommit(lofx);
        EXPECT_EQ(warnings.lines, std::vector<std::string>{});
    }
    const Trio recovered = OnDisk();
    EXPECT_TRUE(recovered == kNewLofx || recovered == c.before)
        << ::testing::PrintToString(recovered);
    if (!died) {
        EXPECT_EQ(recovered, kNewLofx);
    }
    // No earlier file stays hidden, nor the journal. (A lone output killed before its rename
    // leaves its temporary, for the next job of the folder to remove.)
    for (const std::string& name : Others())
        EXPECT_TRUE(name.find(".trevo-old-") == std::string::npos &&
                    name.find(".trevo-commit-") == std::string::npos)
            << name;
    // The next commit finds nothing in its way.
    CommitLofx();
    EXPECT_EQ(OnDisk(), kNewLofx);
}

std::vector<KilledReplacingCase> KilledReplacingCases() {
    std::vector<KilledReplacingCase> cases;
    for (const Trio& before : kOldTrios)
        for (int step = 0; step <= 8; ++step)
            cases.push_back({before, step});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachStep, KilledReplacingCommit,
                         ::testing::ValuesIn(KilledReplacingCases()));

// A commit of many outputs with long names, as a split of many parts makes, writes a journal
// of many blocks: killed half way through placing them, or after the last, it is still
// undone or finished whole.
TEST(KilledCommitOfManyOutputs, IsUndoneOrFinishedWhole) {
    constexpr int kOutputs = 1500;
    const std::string stem(120, 'p');
    const auto nameOf = [&](int i) { return stem + "." + std::to_string(1000 + i); };
    for (const int stopAt : {kOutputs / 2, kOutputs}) {
        TempDir dir;
        const bool died = RunUntilCommitStep(stopAt, [&] {
            PendingOutputs pending;
            for (int i = 0; i < kOutputs; ++i) {
                OutputFile out;
                out.Create(dir.Path(nameOf(i)));
                out.Stream().Write("x", 1);
                pending.Add(out);
            }
            pending.Commit();
        });
        ASSERT_TRUE(died) << stopAt;
        const std::string journal = CommitJournalPath(dir.Path(nameOf(0)));
        ASSERT_GT(std::filesystem::file_size(ToPath(journal)), 4u * 64 * 1024);
        const CommitWarnings warnings;
        RecoverInterruptedCommit(dir.Path(nameOf(0)));
        EXPECT_EQ(warnings.lines, std::vector<std::string>{});
        std::vector<std::string> expected;
        if (stopAt == kOutputs) // every output was in place
            for (int i = 0; i < kOutputs; ++i)
                expected.push_back(nameOf(i));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(NamesIn(dir.Folder()), expected) << stopAt;
    }
}

// A journal that someone else put beside a set in a folder that everyone may write into (as
// /tmp), made to look like a killed join's: the recovery acts on none of it, leaves it and
// every file as they are, says so, and the caller goes on.
class PlantedJournal {
  public:
    TempDir dir;
    const std::string shared = dir.Path("shared") + "/";
    const std::string index = shared + "a.txt.lofi";
    const std::string journal = CommitJournalPath(index);
    // Files that a trusting recovery would remove: outside the folder, in a folder inside
    // it, beside the set, and the set's own data.
    const std::vector<std::string> files{dir.Path("victim/doc.txt"), shared + "sub/doc.txt",
                                         shared + "doc.txt", index, shared + "a.txt.lof"};

    PlantedJournal() {
        std::filesystem::create_directories(ToPath(dir.Path("victim")));
        std::filesystem::create_directories(ToPath(shared + "sub"));
        for (const std::string& file : files)
            WriteAll(file, "the bytes of " + file);
    }

    // An entry that a killed commit would have written for final, naming the file at
    // idsOf (the recovery removes that file where it finds it under one of the names).
    static std::string Entry(const std::string& idsOf, const std::string& temporary,
                             const std::string& final) {
        struct stat st {};
        if (!idsOf.empty()) {
            EXPECT_EQ(::stat(idsOf.c_str(), &st), 0) << idsOf;
        }
        std::string text;
        for (const std::string& field : {std::string("-"), std::to_string(st.st_dev),
                                         std::to_string(st.st_ino), temporary, final})
            text += field + '\0';
        return text;
    }
    // A temporary's name for final, of a process of another host.
    static std::string TemporaryOf(const std::string& final) {
        return "." + final + ".trevo-h0123abcdp42s7-AbC123";
    }
    // The first entry of a join of the set that never placed its index.
    static std::string FirstEntry() { return Entry("", TemporaryOf("a.txt.lofi"), "a.txt.lofi"); }
    // A journal right in every field, whose second entry names the set's data file as the
    // new one: recovered, it would remove the data.
    std::string RemovesTheData() const {
        return FirstEntry() + Entry(shared + "a.txt.lof", TemporaryOf("a.txt.lof"), "a.txt.lof");
    }
};

struct PlantedCase {
    const char* label;
    void (*plant)(PlantedJournal&);
    bool asRoot = false; // plants a file of another user
};

void PrintTo(const PlantedCase& c, std::ostream* os) {
    *os << c.label;
}

class PlantedJournalTest : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedJournalTest, IsLeftAloneAndNoFileIsTouched) {
    if (GetParam().asRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    PlantedJournal scene;
    GetParam().plant(scene);
    struct stat before {};
    ASSERT_EQ(::lstat(scene.journal.c_str(), &before), 0);

    const CommitWarnings warnings;
    EXPECT_NO_THROW(RecoverInterruptedCommit(scene.index));

    for (const std::string& file : scene.files) {
        ASSERT_TRUE(FileExists(file)) << file;
        EXPECT_EQ(ReadAll(file), "the bytes of " + file);
    }
    struct stat after {};
    ASSERT_EQ(::lstat(scene.journal.c_str(), &after), 0) << "the journal was removed";
    // The very file, unchanged.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find(scene.journal), std::string::npos) << warnings.lines[0];
    EXPECT_NE(warnings.lines[0].find("left as it is"), std::string::npos) << warnings.lines[0];
}

// clang-format off
const PlantedCase kPlantedCases[] = {
    {"DotDotName", [](PlantedJournal& s) {
        WriteAll(s.journal, s.FirstEntry() +
                 s.Entry(s.dir.Path("victim/doc.txt"), "../victim/doc.txt", "../victim/doc.txt"));
    }},
    {"AbsoluteName", [](PlantedJournal& s) {
        const std::string victim = s.dir.Path("victim/doc.txt");
        WriteAll(s.journal, s.FirstEntry() + s.Entry(victim, victim, victim));
    }},
    {"NameWithAFolder", [](PlantedJournal& s) {
        WriteAll(s.journal, s.FirstEntry() +
                 s.Entry(s.shared + "sub/doc.txt", "sub/doc.txt", "sub/doc.txt"));
    }},
    {"NoTemporaryOfItsName", [](PlantedJournal& s) {
        WriteAll(s.journal, s.FirstEntry() + s.Entry(s.shared + "doc.txt", "doc.txt", "b.lof"));
    }},
    {"AnotherCommitsEntries", [](PlantedJournal& s) {
        WriteAll(s.journal, s.Entry("", s.TemporaryOf("b.lofi"), "b.lofi") +
                 s.Entry(s.shared + "doc.txt", s.TemporaryOf("doc.txt"), "doc.txt"));
    }},
    {"AnotherUsersFile", [](PlantedJournal& s) {
        WriteAll(s.journal, s.RemovesTheData());
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        ASSERT_EQ(::chown(s.journal.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }, true},
    {"LargerThanAnyJournal", [](PlantedJournal& s) {
        WriteAll(s.journal, s.RemovesTheData());
        std::filesystem::resize_file(ToPath(s.journal), kMaxCommitJournalBytes + 1);
    }},
    {"SymbolicLink", [](PlantedJournal& s) {
        const std::string elsewhere = s.dir.Write("elsewhere", s.RemovesTheData());
        std::filesystem::create_symlink(ToPath(elsewhere), ToPath(s.journal));
    }},
    {"HardLink", [](PlantedJournal& s) {
        const std::string elsewhere = s.dir.Write("elsewhere", s.RemovesTheData());
        std::filesystem::create_hard_link(ToPath(elsewhere), ToPath(s.journal));
    }},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, PlantedJournalTest, ::testing::ValuesIn(kPlantedCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The same journal, written by this user, is what a killed join leaves: it is acted on (the
// data file, named as the new file that has no earlier one, goes) and removed.
TEST(PlantedJournalControl, TheSameJournalOfThisUserIsRecovered) {
    PlantedJournal scene;
    WriteAll(scene.journal, scene.RemovesTheData());
    const CommitWarnings warnings;
    RecoverInterruptedCommit(scene.index);
    EXPECT_FALSE(PathExists(scene.shared + "a.txt.lof"));
    EXPECT_FALSE(PathExists(scene.journal));
    EXPECT_EQ(warnings.lines, std::vector<std::string>{});
}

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
