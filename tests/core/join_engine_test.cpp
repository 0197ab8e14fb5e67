// The join job: LOF, LOFi and LOFx bytes for awkward sets of files, output names, the status
// texts, bars and log lines, aborts in each pass, outputs that are inputs, and the failures
// that must stop the job cleanly (vanished source, read-only folder, full disk, a LOFx name
// that cannot be replaced, a source that shrinks or grows while it is copied).
#include "join/join_engine.h"

#include "digest_counter.h"
#include "fault_contract.h"
#include "file_faults.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"
#include "job_checks.h"
#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

namespace trevo::test {
namespace {

constexpr std::int64_t kMiB = 1024 * 1024;

JoinRequest Request(std::vector<std::string> paths, bool hashing, bool lofx, bool log) {
    JoinRequest r;
    r.Paths = std::move(paths);
    r.Hashing = hashing;
    r.MakeLOFx = lofx;
    r.WriteLog = log;
    return r;
}

void RunJoin(const JoinRequest& request, RecordingJobControl& jc) {
    JoinFiles(request, jc.JoinSlot());
}

// The entries a join of these (name, bytes) files must write, hashed or not.
LofSet ExpectedSet(const std::vector<std::pair<std::string, std::string>>& files, bool hashing) {
    std::vector<FixtureEntry> entries;
    for (const auto& [name, bytes] : files)
        entries.push_back(hashing ? Hashed(name, bytes) : Unhashed(name, bytes));
    return BuildLofSet(entries);
}

// Distinct positions in the order a bar showed them.
std::vector<std::int32_t> Moves(const std::vector<std::int32_t>& positions) {
    std::vector<std::int32_t> moves;
    for (const auto p : positions)
        if (moves.empty() || moves.back() != p)
            moves.push_back(p);
    return moves;
}

// The slot after an aborted job: idle, the button enabled and reading "Join" again.
void ExpectAborted(const RecordingJobControl& jc) {
    EXPECT_EQ(jc.status, "Join aborted");
    EXPECT_FALSE(jc.Slot(JobSlot::Join).IsRunning());
    EXPECT_EQ(jc.Caption(JobSlot::Join), "Join");
    EXPECT_TRUE(jc.ButtonEnabled(JobSlot::Join));
    EXPECT_TRUE(jc.joinControlsEnabled);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::AllFiles), 0);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::CurrentFile), 0);
}

// ---- The bytes of the outputs ----

struct InputFile {
    std::string folder; // below the test folder, with a trailing '/', or empty
    std::string name;
    std::int64_t size;
};

struct BytesCase {
    const char* label;
    std::vector<InputFile> files;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinBytesTest : public ::testing::TestWithParam<std::tuple<BytesCase, bool, bool>> {};

TEST_P(JoinBytesTest, OutputsHoldTheFilesAndTheirEntriesInListOrder) {
    const auto& [c, hashing, lofx] = GetParam();
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::pair<std::string, std::string>> files;
    unsigned seed = 1;
    for (const InputFile& f : c.files) {
        std::filesystem::create_directories(ToPath(dir.Path(f.folder)));
        const std::string bytes = PatternBytes(static_cast<std::size_t>(f.size), seed++);
        paths.push_back(dir.Write(f.folder + f.name, bytes));
        files.emplace_back(f.name, bytes);
    }
    const LofSet expected = ExpectedSet(files, hashing);
    const std::string lof = paths.front() + ".lof";

    RecordingJobControl jc;
    RunJoin(Request(paths, hashing, lofx, false), jc);

    EXPECT_EQ(jc.status, "Join done");
    EXPECT_FALSE(jc.Slot(JobSlot::Join).IsRunning());
    if (lofx) {
        EXPECT_TRUE(ReadAll(paths.front() + ".lofx") == LofxBytes(expected))
            << "the LOFx differs from data + index + trailer";
        EXPECT_FALSE(FileExists(lof));
        EXPECT_FALSE(FileExists(lof + "i"));
    } else {
        EXPECT_TRUE(ReadAll(lof) == expected.data) << "the LOF differs from the files joined";
        EXPECT_EQ(ReadAll(lof + "i"), expected.index);
        EXPECT_FALSE(FileExists(paths.front() + ".lofx"));
    }
    EXPECT_FALSE(FileExists(lof + ".log"));
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(ReadAll(paths[i]) == files[i].second) << "input changed: " << paths[i];
}

// clang-format off
const BytesCase kBytesCases[] = {
    {"EmptyFilesAddNoData", {{"", "a.txt", 3}, {"", "empty", 0}, {"", "b.bin", 100}, {"", "empty", 0}}},
    {"OnlyAnEmptyFile", {{"", "nothing", 0}}},
    {"SameNameFromTwoFolders", {{"one/", "x.bin", 5000}, {"two/", "x.bin", 7000}, {"one/", "y", 1}}},
    {"NamesOutsideAscii", {{"", "ταινία €.bin", 3000}, {"", "日本語.txt", 10}}},
    {"SizesAroundTheCopyBlock", {{"", "m-1", kMiB - 1}, {"", "m", kMiB}, {"", "m+1", kMiB + 1},
                                 {"", "2048", 2048}, {"", "2049", 2049}, {"", "2047", 2047}}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinBytesTest,
                         ::testing::Combine(::testing::ValuesIn(kBytesCases), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_Hashed" : "_Unhashed") +
                                    (std::get<2>(info.param) ? "_Lofx" : "_LofLofi");
                         });

TEST(JoinEngineTest, WorkedExampleByteForByte) {
    const std::string md5OfAbc = "900150983CD24FB0D6963F7D28E17F72";
    for (const bool hashing : {true, false}) {
        for (const bool lofx : {false, true}) {
            SCOPED_TRACE(std::string(hashing ? "hashed" : "unhashed") + (lofx ? " LOFx" : ""));
            TempDir dir;
            const std::string path = dir.Write("a.txt", "abc");
            const std::string entry = std::string("FILE") + std::string("\x03\0\0\0\0\0\0\0", 8) +
                                      (hashing ? md5OfAbc : std::string(32, '0')) +
                                      std::string("\x06\0\0\0\0\0\0\0", 8) +
                                      std::string("a.txt\0", 6);
            ASSERT_EQ(entry.size(), 58u);

            RecordingJobControl jc;
            RunJoin(Request({path}, hashing, lofx, false), jc);

            if (lofx) {
                const std::string bytes = ReadAll(dir.Path("a.txt.lofx"));
                EXPECT_EQ(bytes.size(), 69u);
                EXPECT_EQ(bytes, "abc" + entry + std::string("\x3A\0\0\0\0\0\0\0", 8));
                EXPECT_FALSE(FileExists(dir.Path("a.txt.lof")));
                EXPECT_FALSE(FileExists(dir.Path("a.txt.lofi")));
            } else {
                EXPECT_EQ(ReadAll(dir.Path("a.txt.lof")), "abc");
                EXPECT_EQ(ReadAll(dir.Path("a.txt.lofi")), entry);
            }
            EXPECT_EQ(ReadAll(path), "abc");
        }
    }
}

TEST(JoinEngineTest, OutputsAreNamedAfterTheFirstFileEvenWithoutExtension) {
    for (const bool lofx : {false, true}) {
        TempDir dir;
        const std::string notes = dir.Write("notes", "first");
        const std::string other = dir.Write("b.txt", "second");
        RecordingJobControl jc;
        RunJoin(Request({notes, other}, false, lofx, true), jc);

        // Only the expected names beside the inputs.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(ToPath(dir.Folder())))
            names.push_back(PathToUtf8(e.path().filename()));
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expected =
            lofx ? std::vector<std::string>{"b.txt", "notes", "notes.lof.log", "notes.lofx"}
                 : std::vector<std::string>{"b.txt", "notes", "notes.lof", "notes.lof.log",
                                            "notes.lofi"};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(LogMessages(dir.Path("notes.lof.log")).front(),
                  "Start creating " + dir.Path("notes.lof"));
    }
}

// ---- Status texts, bars and log lines ----

class JoinProgressTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(JoinProgressTest, StatusesBarsAndLogLinesInOrder) {
    const auto [hashing, lofx] = GetParam();
    TempDir dir;
    const std::string a = dir.Write("a.bin", PatternBytes(2621441, 1)); // 2.5 MiB + 1
    const std::string z = dir.Write("zero", "");
    const std::string c = dir.Write("c.bin", PatternBytes(2049, 3));
    const std::string lof = a + ".lof";

    RecordingJobControl jc;
    // The current-file bar counts the file being hashed: at k while "Hashing k of 3" shows,
    // until the join pass sets up the all-files bar.
    std::vector<std::string> hashingMismatches;
    jc.onPump = [&](RecordingJobControl& j) {
        if (j.status.starts_with("Hashing ") && j.Panel().BarMax(Bar::AllFiles) != 3 &&
            j.status !=
                "Hashing " + std::to_string(j.Panel().BarPosition(Bar::CurrentFile)) + " of 3")
            hashingMismatches.push_back(j.status);
    };
    RunJoin(Request({a, z, c}, hashing, lofx, true), jc);
    EXPECT_EQ(hashingMismatches, std::vector<std::string>{});

    std::vector<std::string> statuses;
    if (hashing)
        statuses = {"Hashing 1 of 3", "Hashing 2 of 3", "Hashing 3 of 3"};
    for (int k = 0; k < 3; ++k) {
        statuses.push_back("Creating LOFi");
        statuses.push_back("Creating LOF");
    }
    statuses.push_back("Join done");
    EXPECT_EQ(jc.statuses, statuses);

    // The current-file bar: 1..3 while hashing, then per file a range of FileSize div 2048
    // climbing with the bytes copied (as often as it is looked at) to its end; the all-files
    // bar stands at k for file k.
    const std::vector<std::int32_t> moves =
        Moves(jc.barPositions[RecordingJobControl::BarIndex(Bar::CurrentFile)]);
    const std::vector<std::int32_t> hashingMoves =
        hashing ? std::vector<std::int32_t>{0, 1, 2, 3, 0} : std::vector<std::int32_t>{0};
    ASSERT_GE(moves.size(), hashingMoves.size() + 4);
    EXPECT_EQ(std::vector<std::int32_t>(moves.begin(), moves.begin() + hashingMoves.size()),
              hashingMoves);
    // a.bin climbs to 1280, then the empty file and c.bin's one block, then rest.
    EXPECT_EQ(std::vector<std::int32_t>(moves.end() - 4, moves.end()),
              (std::vector<std::int32_t>{1280, 0, 1, 0}));
    EXPECT_TRUE(std::is_sorted(moves.begin() + hashingMoves.size() - 1, moves.end() - 3))
        << "the bar never goes back while a file is copied";
    const auto& maxima = jc.barMaxima[RecordingJobControl::BarIndex(Bar::CurrentFile)];
    ASSERT_GE(maxima.size(), 3u);
    EXPECT_EQ(std::vector<std::int32_t>(maxima.end() - 3, maxima.end()),
              (std::vector<std::int32_t>{1280, 0, 1}));
    if (hashing) {
        EXPECT_EQ(maxima.front(), 3);
    }
    EXPECT_EQ(Moves(jc.barPositions[RecordingJobControl::BarIndex(Bar::AllFiles)]),
              (std::vector<std::int32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(jc.barMaxima[RecordingJobControl::BarIndex(Bar::AllFiles)].back(), 3);

    std::vector<std::string> lines = {"Start creating " + lof};
    if (hashing) {
        const std::pair<std::string, std::string> hashed[] = {
            {a, Md5Of(ReadAll(a))}, {z, Md5Of("")}, {c, Md5Of(ReadAll(c))}};
        int k = 1;
        for (const auto& [path, md5] : hashed) {
            lines.push_back("Calculating hash key for the file : " + path + " [" +
                            std::to_string(k++) + " of 3]");
            lines.push_back("The file : " + path + " has hash key : " + md5);
        }
    }
    int k = 1;
    for (const std::string name : {"a.bin", "zero", "c.bin"}) {
        const std::string counted = " [" + std::to_string(k++) + " of 3]";
        lines.push_back("Start creating LOFi part for : " + name + counted);
        lines.push_back("LOFi part for : " + name + " created");
        lines.push_back("Start creating LOF part for : " + name + counted);
        lines.push_back("LOF part for : " + name + " created");
    }
    if (lofx) {
        lines.push_back("Start creating LOFx");
        lines.push_back("LOFx created");
    }
    lines.push_back("Join done");
    EXPECT_EQ(LogMessages(lof + ".log"), lines);
}

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinProgressTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Hashed" : "Unhashed") +
                                    (std::get<1>(info.param) ? "_Lofx" : "_LofLofi");
                         });

TEST(JoinEngineTest, JoiningAgainReplacesEarlierOutputsAndEmptiesTheLog) {
    for (const bool lofx : {false, true}) {
        SCOPED_TRACE(lofx ? "LOFx" : "LOF+LOFi");
        TempDir dir;
        const std::string a = dir.Write("a.txt", "abc");
        const std::string b = dir.Write("b.txt", "defg");
        // Earlier outputs, all longer than the new ones: nothing of them may remain.
        for (const char* old : {"a.txt.lof", "a.txt.lofi", "a.txt.lofx"})
            dir.Write(old, PatternBytes(100000, 7));
        std::string oldLog;
        for (int i = 0; i < 500; ++i)
            oldLog += "[2013-05-04 14:03:05.007] : old line\r\n";
        dir.Write("a.txt.lof.log", oldLog);

        RecordingJobControl jc;
        RunJoin(Request({a, b}, true, lofx, true), jc);

        const LofSet expected = ExpectedSet({{"a.txt", "abc"}, {"b.txt", "defg"}}, true);
        if (lofx) {
            EXPECT_EQ(ReadAll(dir.Path("a.txt.lofx")), LofxBytes(expected));
            // The LOFx takes the place of the LOF and LOFi of its name: no earlier pair is
            // left to be read for the set.
            EXPECT_FALSE(PathExists(dir.Path("a.txt.lof")));
            EXPECT_FALSE(PathExists(dir.Path("a.txt.lofi")));
            EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
        } else {
            EXPECT_EQ(ReadAll(dir.Path("a.txt.lof")), expected.data);
            EXPECT_EQ(ReadAll(dir.Path("a.txt.lofi")), expected.index);
        }
        const auto lines = LogMessages(dir.Path("a.txt.lof.log"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "Start creating " + dir.Path("a.txt.lof"));
        EXPECT_EQ(lines.back(), "Join done");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "old line"), 0);
    }
}

TEST(JoinEngineTest, WithoutLogNoLogIsCreatedAndAnEarlierOneIsKept) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    RecordingJobControl jc;
    RunJoin(Request({a}, true, false, false), jc);
    EXPECT_FALSE(FileExists(dir.Path("a.txt.lof.log")));

    const std::string earlier = "[2013-05-04 14:03:05.007] : Join done\r\n";
    dir.Write("a.txt.lof.log", earlier);
    for (const bool lofx : {false, true}) {
        RecordingJobControl again;
        RunJoin(Request({a}, false, lofx, false), again);
        EXPECT_EQ(again.status, "Join done");
        EXPECT_EQ(ReadAll(dir.Path("a.txt.lof.log")), earlier);
    }
}

// ---- Aborts ----

TEST(JoinAbortTest, AbortWhileHashingCreatesNoContainer) {
    for (const bool lofx : {false, true}) {
        SCOPED_TRACE(lofx ? "LOFx" : "LOF+LOFi");
        TempDir dir;
        const std::string a = dir.Write("a.txt", "abc");
        // Large enough that the wait for its digest handles events at least once.
        const std::string big = dir.Path("big.bin");
        WriteAll(big, "");
        std::filesystem::resize_file(ToPath(big), 64 * kMiB);
        const std::string c = dir.Write("c.txt", "xyz");

        RecordingJobControl jc;
        AbortOnStatus(jc, JobSlot::Join, "Hashing 2 of 3");
        RunJoin(Request({a, big, c}, true, lofx, true), jc);

        ExpectAborted(jc);
        EXPECT_EQ(jc.statuses,
                  (std::vector<std::string>{"Hashing 1 of 3", "Hashing 2 of 3", "Join aborted"}));
        for (const char* absent : {"a.txt.lof", "a.txt.lofi", "a.txt.lofx"})
            EXPECT_FALSE(FileExists(dir.Path(absent))) << absent;
        // Nothing is logged for the file whose digest the abort dropped, nor for the next one.
        EXPECT_EQ(LogMessages(dir.Path("a.txt.lof.log")),
                  (std::vector<std::string>{
                      "Start creating " + dir.Path("a.txt.lof"),
                      "Calculating hash key for the file : " + a + " [1 of 3]",
                      "The file : " + a + " has hash key : " + Md5Of("abc"),
                      "Calculating hash key for the file : " + big + " [2 of 3]",
                      "Join aborted",
                  }));
    }
}

TEST(JoinAbortTest, AbortWhileCopyingLeavesNoSetAndKeepsAnEarlierOne) {
    for (const bool lofx : {false, true}) {
        SCOPED_TRACE(lofx ? "LOFx" : "LOF+LOFi");
        TempDir dir;
        const std::string first = PatternBytes(3 * kMiB, 1);
        const std::string second = PatternBytes(5 * kMiB, 2);
        const std::string f1 = dir.Write("f1.bin", first);
        const std::string f2 = dir.Write("f2.bin", second);
        const std::string f3 = dir.Write("f3.bin", "tail");
        const std::string lof = f1 + ".lof";
        // A good set from an earlier join of the same first file, in both shapes.
        const LofSet earlier = ExpectedSet({{"old.bin", PatternBytes(9000, 3)}}, true);
        WriteAll(lof, earlier.data);
        WriteAll(lof + "i", earlier.index);
        WriteAll(f1 + ".lofx", LofxBytes(earlier));

        RecordingJobControl jc;
        jc.onPump = [&](RecordingJobControl& j) {
            // While f2's bytes are copied: the second "Creating LOF".
            const auto creating = std::count(j.statuses.begin(), j.statuses.end(), "Creating LOF");
            if (creating == 2 && j.Slot(JobSlot::Join).IsRunning())
                j.Slot(JobSlot::Join).RequestAbort();
        };
        RunJoin(Request({f1, f2, f3}, false, lofx, true), jc);

        ExpectAborted(jc);
        // Nothing of the aborted join under any name; the earlier set byte for byte.
        EXPECT_TRUE(ReadAll(lof) == earlier.data);
        EXPECT_EQ(ReadAll(lof + "i"), earlier.index);
        EXPECT_TRUE(ReadAll(f1 + ".lofx") == LofxBytes(earlier));
        EXPECT_EQ(TemporariesIn(dir.Folder()), std::vector<std::string>{});

        const auto lines = LogMessages(lof + ".log");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
                  (std::vector<std::string>{"Start creating LOF part for : f2.bin [2 of 3]",
                                            "LOF part for : f2.bin created", "Join aborted"}));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Start creating LOFx"), 0);
    }
}

TEST(JoinAbortTest, AbortDuringTheLofxStepKeepsTheEarlierLofx) {
    // An index of more than one copy block (4000 entries with long names), so that the
    // abort arrives while the index is still being appended.
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 4000; ++i) {
        const std::string name = std::to_string(i) + std::string(240, 'n');
        const std::string bytes = i % 1000 == 0 ? PatternBytes(3000, i) : std::string();
        paths.push_back(dir.Write(name, bytes));
        files.emplace_back(name, bytes);
    }
    const LofSet expected = ExpectedSet(files, false);
    ASSERT_GT(expected.index.size(), static_cast<std::size_t>(kMiB));
    const std::string lofx = paths.front() + ".lofx";
    WriteAll(lofx, "an earlier set");

    RecordingJobControl jc;
    bool abortedInLofxStep = false;
    jc.onPump = [&](RecordingJobControl& j) {
        // The log says the LOFx step has begun: the index is being appended. (Looked for only
        // once the last file's turn has come.)
        if (j.Panel().BarPosition(Bar::AllFiles) < 4000 || !j.Slot(JobSlot::Join).IsRunning())
            return;
        const std::string log = ReadAll(paths.front() + ".lof.log");
        if (log.find("Start creating LOFx") != std::string::npos) {
            j.Slot(JobSlot::Join).RequestAbort();
            abortedInLofxStep = true;
        }
    };
    RunJoin(Request(paths, false, true, true), jc);

    ASSERT_TRUE(abortedInLofxStep) << "no events were handled during the LOFx step";
    ExpectAborted(jc);
    // The copy of the index stops within a block and nothing is named: the earlier LOFx stays.
    EXPECT_EQ(ReadAll(lofx), "an earlier set");
    EXPECT_FALSE(FileExists(paths.front() + ".lof"));
    EXPECT_FALSE(FileExists(paths.front() + ".lofi"));
    EXPECT_EQ(TemporariesIn(dir.Folder()), std::vector<std::string>{});
    const auto lines = LogMessages(paths.front() + ".lof.log");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"Start creating LOFx", "Join aborted"}));
}

// Large files are hashed ahead of their turn on several workers; a smaller file's digest may
// be ready before a larger one's, yet the log, the statuses and the index keep the list's
// order.
TEST(JoinEngineTest, DigestsOnSeveralWorkersKeepTheListsOrder) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> paths;
    const std::size_t sizes[] = {6 * kMiB, 300 * 1024, 4 * kMiB, 260 * 1024, 100};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string name = "f" + std::to_string(i);
        files.emplace_back(name, PatternBytes(sizes[i], static_cast<unsigned>(i + 3)));
        paths.push_back(dir.Write(name, files.back().second));
    }
    RecordingJobControl jc;
    RunJoin(Request(paths, true, false, true), jc);

    const LofSet expected = ExpectedSet(files, true);
    EXPECT_EQ(ReadAll(paths[0] + ".lofi"), expected.index);
    EXPECT_TRUE(ReadAll(paths[0] + ".lof") == expected.data);
    std::vector<std::string> hashing;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        hashing.push_back("Calculating hash key for the file : " + paths[i] + " [" +
                          std::to_string(i + 1) + " of 5]");
        hashing.push_back("The file : " + paths[i] + " has hash key : " + Md5Of(files[i].second));
    }
    const auto lines = LogMessages(paths[0] + ".lof.log");
    ASSERT_GT(lines.size(), hashing.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + hashing.size()),
              hashing);
    EXPECT_EQ(std::vector<std::string>(jc.statuses.begin(), jc.statuses.begin() + 5),
              (std::vector<std::string>{"Hashing 1 of 5", "Hashing 2 of 5", "Hashing 3 of 5",
                                        "Hashing 4 of 5", "Hashing 5 of 5"}));
}

// ---- Digests of many files at once ----

// Holds every read of one source until a condition holds (or, so that a faulty job cannot
// hang the tests, ten seconds have passed); tells whether the condition let it go.
class ReadHold {
  public:
    ReadHold(std::string pathSuffix, std::function<bool()> release)
        : suffix_(std::move(pathSuffix)), release_(std::move(release)),
          hook_([this](FileOperation operation, const std::string& path, std::int64_t) {
              if (operation == FileOperation::Read && path.ends_with(suffix_))
                  Hold();
              return 0;
          }) {}
    bool ReleasedByCondition() const { return releasedByCondition_; }

  private:
    void Hold() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released_) {
            if (release_()) {
                released_ = releasedByCondition_ = true;
                return;
            }
            if (std::chrono::steady_clock::now() > giveUp) {
                released_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string suffix_;
    std::function<bool()> release_;
    std::atomic_bool released_{false};
    std::atomic_bool releasedByCondition_{false};
    ScopedFaultHook hook_;
};

struct PoolCase {
    const char* label;
    std::vector<std::int64_t> sizes; // of f0, f1, ...; all different
    std::size_t held;                // the file whose reads wait for the others' digests
};

void PrintTo(const PoolCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinDigestPoolTest : public ::testing::TestWithParam<PoolCase> {};

// The workers hash the large files after the one the job waits for while it waits: their
// digests are finished while the held file's are not, and still the statuses, the bars,
// the log and the set follow the list's order exactly.
TEST_P(JoinDigestPoolTest, LaterFilesFinishFirstAndTheOrderStays) {
    const PoolCase& c = GetParam();
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> paths;
    std::size_t largeAfterHeld = 0;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        const std::string name = "f" + std::to_string(i);
        files.emplace_back(name, PatternBytes(c.sizes[i], static_cast<unsigned>(i + 3)));
        paths.push_back(dir.Write(name, files.back().second));
        if (i > c.held && c.sizes[i] >= kInlineHashBytes)
            ++largeAfterHeld;
    }
    ASSERT_GE(c.sizes[c.held], kInlineHashBytes);
    // As many as the workers can take beside the held file.
    const std::size_t othersAtOnce = std::min<std::size_t>(largeAfterHeld, HashWorkerCount() - 1);
    ASSERT_GT(othersAtOnce, 0u) << "fewer than two digest workers";

    DigestCounter counter;
    const auto othersDone = [&] {
        std::size_t done = 0;
        for (const DigestCounter::Digest& d : counter.Finished())
            for (std::size_t i = c.held + 1; i < c.sizes.size(); ++i)
                if (c.sizes[i] >= kInlineHashBytes && d.bytes == c.sizes[i])
                    ++done;
        return done >= othersAtOnce;
    };
    RecordingJobControl jc;
    {
        ReadHold hold(paths[c.held], othersDone);
        RunJoin(Request(paths, true, false, true), jc);
        EXPECT_TRUE(hold.ReleasedByCondition())
            << "the files after f" << c.held << " were not hashed while it was held";
    }

    const std::size_t n = paths.size();
    const std::string of = " of " + std::to_string(n);
    const LofSet expected = ExpectedSet(files, true);
    EXPECT_EQ(ReadAll(paths[0] + ".lofi"), expected.index);
    EXPECT_TRUE(ReadAll(paths[0] + ".lof") == expected.data);
    std::vector<std::string> statuses, lines{"Start creating " + paths[0] + ".lof"};
    for (std::size_t k = 1; k <= n; ++k) {
        statuses.push_back("Hashing " + std::to_string(k) + of);
        lines.push_back("Calculating hash key for the file : " + paths[k - 1] + " [" +
                        std::to_string(k) + of + "]");
        lines.push_back("The file : " + paths[k - 1] +
                        " has hash key : " + Md5Of(files[k - 1].second));
    }
    for (std::size_t k = 1; k <= n; ++k) {
        const std::string& name = files[k - 1].first;
        const std::string counted = " [" + std::to_string(k) + of + "]";
        statuses.push_back("Creating LOFi");
        statuses.push_back("Creating LOF");
        lines.push_back("Start creating LOFi part for : " + name + counted);
        lines.push_back("LOFi part for : " + name + " created");
        lines.push_back("Start creating LOF part for : " + name + counted);
        lines.push_back("LOF part for : " + name + " created");
    }
    statuses.push_back("Join done");
    lines.push_back("Join done");
    EXPECT_EQ(jc.statuses, statuses);
    EXPECT_EQ(LogMessages(paths[0] + ".lof.log"), lines);
    // The current-file bar counts the files hashed one by one, in order, before the copy.
    std::vector<std::int32_t> hashingMoves{0};
    for (std::size_t k = 1; k <= n; ++k)
        hashingMoves.push_back(static_cast<std::int32_t>(k));
    const auto moves = Moves(jc.barPositions[RecordingJobControl::BarIndex(Bar::CurrentFile)]);
    ASSERT_GT(moves.size(), hashingMoves.size());
    EXPECT_EQ(std::vector<std::int32_t>(moves.begin(), moves.begin() + hashingMoves.size()),
              hashingMoves);
    EXPECT_EQ(counter.Live(), 0) << "a digester is still in use after the job";
}

// clang-format off
const PoolCase kPoolCases[] = {
    {"LargeFirstSmallerBehind",  {8 * kMiB, 2 * kMiB, kMiB + 1, 300 * 1024, 100},            0},
    {"SmallFilesBetween",        {10, 5 * kMiB, 2048, kMiB + 3, 0, 600 * 1024, 7},            1},
    {"EightLargeFiles",          {4 * kMiB, 3 * kMiB + 1, 3 * kMiB + 2, 3 * kMiB + 3,
                                  3 * kMiB + 4, 3 * kMiB + 5, 3 * kMiB + 6, 3 * kMiB + 7},   0},
    {"HeldInTheMiddle",          {kMiB + 11, 6 * kMiB, 257 * 1024, 2 * kMiB + 5, 50},         1},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinDigestPoolTest, ::testing::ValuesIn(kPoolCases),
                         [](const auto& info) { return std::string(info.param.label); });

// An abort while several digests run stops all of them: when the job returns, no digest is
// under way any more and none of the files was read to its end.
TEST(JoinAbortTest, AbortStopsEveryDigestUnderWay) {
    TempDir dir;
    // Large enough that no digest reads to the end in the moment between the abort and
    // its cancellation: 1024 blocks of the digest's reads (sparse, so quickly made).
    constexpr std::int64_t kSize = 256 * kMiB;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(dir.Path("big" + std::to_string(i)));
        WriteAll(paths.back(), std::string(1, static_cast<char>('a' + i)));
        std::filesystem::resize_file(ToPath(paths.back()), kSize);
    }
    const std::size_t atOnce = std::min<std::size_t>(paths.size(), HashWorkerCount());

    // Each file's first read goes through; the later ones wait until the abort is requested
    // (or, so that a faulty job cannot hang the tests, until ten seconds have passed).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::mutex lock;
    std::map<std::string, int> reads;
    std::atomic_bool abortRequested{false};
    std::condition_variable aborted;
    DigestCounter counter;
    RecordingJobControl jc;
    jc.onPump = [&](RecordingJobControl& j) {
        SlotControl& slot = j.Slot(JobSlot::Join);
        std::lock_guard guard(lock);
        if (reads.size() >= atOnce && slot.IsRunning() && !slot.IsAbortRequested()) {
            slot.RequestAbort();
            abortRequested = true;
            aborted.notify_all();
        }
    };
    {
        ScopedFaultHook hook([&](FileOperation operation, const std::string& path, std::int64_t) {
            const std::string_view name =
                std::string_view(path).substr(path.find_last_of("/\\") + 1);
            if (operation != FileOperation::Read || !name.starts_with("big"))
                return 0;
            std::unique_lock guard(lock);
            if (++reads[path] > 1)
                aborted.wait_until(guard, giveUp, [&] { return abortRequested.load(); });
            return 0;
        });
        RunJoin(Request(paths, true, false, true), jc);
        EXPECT_EQ(counter.Live(), 0) << "a digest still runs after the job has returned";
    }
    ExpectAborted(jc);
    EXPECT_EQ(jc.statuses, (std::vector<std::string>{"Hashing 1 of 6", "Join aborted"}));
    std::lock_guard guard(lock);
    EXPECT_EQ(reads.size(), atOnce) << "digests of several files ran at once";
    for (const auto& [path, count] : reads)
        EXPECT_LT(count, static_cast<int>(kSize / (256 * 1024))) << path << " was read to its end";
    EXPECT_EQ(NamesIn(dir.Folder()).size(), paths.size() + 1) << "only the log is left";
}

// Beside the hashing, a file of less than one block is opened and read once: its bytes go
// into the data file and are hashed from memory, by the engine or, while the engine is
// behind, by the copy itself. Whichever hashed it, the index, the data and the log are those
// of the files in the list's order; a large file after them is copied and hashed as before.
TEST(JoinEngineTest, SmallFilesAreReadOnceAndHashedInTheListsOrder) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < 240; ++i) {
        const std::size_t size = i == 239 ? 3 * kMiB : 1 + (i * 7919) % (64 * 1024);
        const std::string name = "f" + std::to_string(i);
        files.emplace_back(name, PatternBytes(size, static_cast<unsigned>(i + 1)));
        paths.push_back(dir.Write(name, files.back().second));
    }
    std::mutex lock;
    std::map<std::string, int> opened;
    RecordingJobControl jc;
    {
        const ScopedFaultHook hook([&](FileOperation op, const std::string& path, std::int64_t) {
            if (op == FileOperation::Open) {
                std::lock_guard guard(lock);
                ++opened[ToPath(path).filename().string()];
            }
            return 0;
        });
        RunJoin(Request(paths, true, false, true), jc);
    }

    const LofSet expected = ExpectedSet(files, true);
    EXPECT_EQ(ReadAll(paths[0] + ".lofi"), expected.index);
    EXPECT_TRUE(ReadAll(paths[0] + ".lof") == expected.data);
    std::vector<std::string> hashing;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        hashing.push_back("Calculating hash key for the file : " + paths[i] + " [" +
                          std::to_string(i + 1) + " of 240]");
        hashing.push_back("The file : " + paths[i] + " has hash key : " + Md5Of(files[i].second));
    }
    const auto lines = LogMessages(paths[0] + ".lof.log");
    ASSERT_GT(lines.size(), hashing.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + hashing.size()),
              hashing);
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(opened[files[i].first], i == 239 ? 2 : 1) << files[i].first;
}

// Two joins of the same files at once: each writes under names of its own, so the set that
// ends up under the final name is always one whole set, never a mix of both.
TEST(JoinConcurrencyTest, TwoJoinsAtOnceLeaveOneWholeSet) {
    TempDir dir;
    const std::string a = dir.Write("a.bin", PatternBytes(3 * kMiB, 1));
    const std::string b = dir.Write("b.bin", PatternBytes(2 * kMiB + 17, 2));
    const std::string c = dir.Write("c.bin", "tail");
    const LofSet expected =
        ExpectedSet({{"a.bin", ReadAll(a)}, {"b.bin", ReadAll(b)}, {"c.bin", "tail"}}, true);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        RecordingJobControl jc1, jc2;
        JobResult r1, r2;
        std::string e1, e2;
        std::thread first([&] {
            try {
                r1 = JoinFiles(Request({a, b, c}, true, true, false), jc1.JoinSlot());
            } catch (const std::exception& e) {
                e1 = e.what();
            }
        });
        std::thread second([&] {
            try {
                r2 = JoinFiles(Request({a, b, c}, true, true, false), jc2.JoinSlot());
            } catch (const std::exception& e) {
                e2 = e.what();
            }
        });
        first.join();
        second.join();
        EXPECT_EQ(e1, "");
        EXPECT_EQ(e2, "");
        EXPECT_EQ(r1.Outcome, JobOutcome::Finished);
        EXPECT_EQ(r2.Outcome, JobOutcome::Finished);
        EXPECT_TRUE(ReadAll(a + ".lofx") == LofxBytes(expected));
        EXPECT_EQ(TemporariesIn(dir.Folder()), std::vector<std::string>{});
    }
}

// ---- Outputs that are inputs ----

struct RefusalCase {
    const char* label;
    bool lofx;
    bool log;
    const char* output; // the output name that is an input
    bool viaHardLink;   // the input is a hard link to the output; else the output itself
                        // named through "sub/.."
    bool refused;       // false: that output is not written by this request
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(JoinRefusalTest, OutputThatIsAnInputIsRefusedBeforeAnythingIsTouched) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    std::filesystem::create_directory(ToPath(dir.Path("sub")));
    const std::string a = dir.Write("a.txt", "abc");
    const std::string precious = PatternBytes(5000, 4);
    const std::string output = dir.Write(c.output, precious);
    std::string input = dir.Folder() + "sub/../" + c.output;
    if (c.viaHardLink) {
        input = dir.Path("linked.bin");
        std::filesystem::create_hard_link(ToPath(output), ToPath(input));
    }
    const JoinRequest request = Request({a, input}, true, c.lofx, c.log);

    if (!c.refused) {
        EXPECT_EQ(CheckJoinStart(request), std::nullopt);
        return;
    }
    const std::string message =
        "The output file " + output + " is one of the files being read. Nothing was written.";
    ASSERT_TRUE(CheckJoinStart(request));
    EXPECT_EQ(CheckJoinStart(request)->Message, message);

    // The job itself refuses, shows the message and touches nothing.
    RecordingJobControl jc;
    const JobResult result = JoinFiles(request, jc.JoinSlot());
    EXPECT_EQ(result.Outcome, JobOutcome::Refused);
    EXPECT_EQ(jc.refusals, std::vector<std::string>{message});
    ExpectAbandoned(jc, JobSlot::Join);
    EXPECT_TRUE(jc.statuses.empty());
    EXPECT_TRUE(ReadAll(output) == precious);
    for (const char* name : {"a.txt.lof", "a.txt.lofi", "a.txt.lofx", "a.txt.lof.log"})
        if (name != std::string(c.output)) {
            EXPECT_FALSE(FileExists(dir.Path(name))) << name;
        }
}

// clang-format off
const RefusalCase kRefusalCases[] = {
    {"LofThroughDotDot",        false, false, "a.txt.lof",     false, true},
    {"LofiThroughHardLink",     false, false, "a.txt.lofi",    true,  true},
    {"LofiReplacedByLofx",      true,  false, "a.txt.lofi",    false, true},
    {"LofReplacedByLofx",       true,  false, "a.txt.lof",     true,  true},
    {"LofxThroughHardLink",     true,  false, "a.txt.lofx",    true,  true},
    {"LogThroughDotDot",        false, true,  "a.txt.lof.log", false, true},
    {"LofxNotWritten",          false, true,  "a.txt.lofx",    true,  false},
    {"LogNotWritten",           true,  false, "a.txt.lof.log", true,  false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

// An output named in the list before it exists would be created, then read as an input.
TEST(JoinRefusalTest, OutputNotYetWrittenInTheListIsRefused) {
    struct Case {
        const char* listed; // as the list names it, relative to the test folder
        bool lofx;
        bool log;
        const char* output;
    };
    const Case cases[] = {
        {"a.txt.lofi", false, false, "a.txt.lofi"},
        {"a.txt.lof", false, false, "a.txt.lof"},
        {"sub/../a.txt.lofx", true, false, "a.txt.lofx"},
        {"./a.txt.lof.log", false, true, "a.txt.lof.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        TempDir dir;
        std::filesystem::create_directory(ToPath(dir.Path("sub")));
        const std::string a = dir.Write("a.txt", "abc");
        const JoinRequest request = Request({a, dir.Folder() + c.listed}, true, c.lofx, c.log);
        RecordingJobControl jc;
        EXPECT_EQ(JoinFiles(request, jc.JoinSlot()).Outcome, JobOutcome::Refused);
        EXPECT_EQ(jc.refusals, std::vector<std::string>{"The output file " + dir.Path(c.output) +
                                                        " is one of the files being read. "
                                                        "Nothing was written."});
        EXPECT_EQ(NamesIn(dir.Folder()), (std::vector<std::string>{"a.txt", "sub"}));
    }
}

TEST(JoinRefusalTest, OutputsNotWrittenMayBeJoined) {
    // A LOFx from an earlier join is an ordinary input to a LOF+LOFi join.
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string old = dir.Write("a.txt.lofx", PatternBytes(3000, 5));
    const JoinRequest request = Request({a, old}, false, false, false);
    ASSERT_EQ(CheckJoinStart(request), std::nullopt);
    RecordingJobControl jc;
    RunJoin(request, jc);
    EXPECT_EQ(ReadAll(dir.Path("a.txt.lof")), "abc" + PatternBytes(3000, 5));
    EXPECT_EQ(ReadAll(old), PatternBytes(3000, 5));
}

TEST(JoinRefusalTest, EmptyListIsNoJob) {
    RecordingJobControl jc;
    EXPECT_EQ(JoinFiles(JoinRequest{}, jc.JoinSlot()).Outcome, JobOutcome::Refused);
    EXPECT_EQ(jc.refusals, std::vector<std::string>{"Please load some files"});
    ExpectAbandoned(jc, JobSlot::Join);
}

// ---- Outputs named after OutputBase instead of the first file ----

class JoinOutputBaseTest : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(JoinOutputBaseTest, OutputsTakeTheBaseNameAndTheSameBytes) {
    const auto& [lofx, log] = GetParam();
    TempDir dir;
    std::filesystem::create_directories(ToPath(dir.Path("in")));
    std::filesystem::create_directories(ToPath(dir.Path("out")));
    const std::string a = dir.Write("in/a.txt", PatternBytes(5000, 2));
    const std::string b = dir.Write("in/b.bin", PatternBytes(70, 3));
    JoinRequest request = Request({a, b}, true, lofx, log);
    request.OutputBase = dir.Path("out/my set");
    EXPECT_EQ(JoinLofPath(request), dir.Path("out/my set.lof"));

    RecordingJobControl jc;
    RunJoin(request, jc);

    const LofSet expected =
        ExpectedSet({{"a.txt", PatternBytes(5000, 2)}, {"b.bin", PatternBytes(70, 3)}}, true);
    std::vector<std::string> names;
    if (lofx) {
        EXPECT_TRUE(ReadAll(dir.Path("out/my set.lofx")) == LofxBytes(expected));
        names = {"my set.lofx"};
    } else {
        EXPECT_TRUE(ReadAll(dir.Path("out/my set.lof")) == expected.data);
        EXPECT_EQ(ReadAll(dir.Path("out/my set.lofi")), expected.index);
        names = {"my set.lof", "my set.lofi"};
    }
    if (log) {
        names.push_back("my set.lof.log");
        std::sort(names.begin(), names.end());
        EXPECT_EQ(LogMessages(dir.Path("out/my set.lof.log")).front(),
                  "Start creating " + dir.Path("out/my set.lof"));
    }
    EXPECT_EQ(NamesIn(dir.Path("out")), names);
    // Nothing is written beside the first file.
    EXPECT_EQ(NamesIn(dir.Path("in")), (std::vector<std::string>{"a.txt", "b.bin"}));
}

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinOutputBaseTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Lofx" : "LofLofi") +
                                    (std::get<1>(info.param) ? "_Log" : "_NoLog");
                         });

TEST(JoinOutputBaseTest, OutputOfTheBaseThatIsAnInputIsRefused) {
    struct Case {
        const char* listed; // the second input, relative to the test folder
        bool lofx;
        bool log;
        const char* output; // the output it is, or nullptr when it is not written
    };
    const Case cases[] = {
        {"set.lof", false, false, "set.lof"},
        {"sub/../set.lofi", false, false, "set.lofi"},
        {"set.lofx", true, false, "set.lofx"},
        {"set.lof.log", true, true, "set.lof.log"},
        // The LOFx replaces the pair of its name.
        {"set.lofi", true, false, "set.lofi"},
        {"set.lof", true, false, "set.lof"},
        // The first file's own names are no outputs once the base is given.
        {"a.txt.lof", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        TempDir dir;
        std::filesystem::create_directory(ToPath(dir.Path("sub")));
        const std::string a = dir.Write("a.txt", "abc");
        // An input that is no output is a file of its own.
        if (!c.output)
            WriteAll(dir.Folder() + c.listed, "listed");
        JoinRequest request = Request({a, dir.Folder() + c.listed}, true, c.lofx, c.log);
        request.OutputBase = dir.Path("set");
        const auto refusal = CheckJoinStart(request);
        if (!c.output) {
            EXPECT_EQ(refusal, std::nullopt);
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->Message, "The output file " + dir.Path(c.output) +
                                        " is one of the files being read. Nothing was written.");
        RecordingJobControl jc;
        EXPECT_EQ(JoinFiles(request, jc.JoinSlot()).Outcome, JobOutcome::Refused);
        EXPECT_EQ(NamesIn(dir.Folder()), (std::vector<std::string>{"a.txt", "sub"}));
    }
}

// ---- Failed file operations ----

struct BadSourceCase {
    const char* label;
    bool hashing;
    bool lofx;
};

void PrintTo(const BadSourceCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinBadSourceTest : public ::testing::TestWithParam<BadSourceCase> {};

TEST_P(JoinBadSourceTest, SourceThatVanishesStopsTheJobCleanly) {
    const BadSourceCase& c = GetParam();
    TempDir dir;
    const std::string a = dir.Write("a.txt", PatternBytes(100));
    const std::string bad = dir.Write("gone.bin", "there when the join starts");
    const std::string c3 = dir.Write("c.txt", "never");
    const std::string lof = a + ".lof";
    // Gone once the join has begun: opening it fails as for a file that was removed.
    FileFaults faults;
    faults.Fail(FileOperation::Open, "gone.bin", ENOENT);

    RecordingJobControl jc;
    const FailedJob failed = ExpectFileError(jc, JobSlot::Join, [&] {
        JoinFiles(Request({a, bad, c3}, c.hashing, c.lofx, true), jc.JoinSlot());
    });
    EXPECT_EQ(failed.path, bad);
    EXPECT_FALSE(failed.systemText.empty());

    // Nothing of the failed join stays: no set that lacks a file passes for a whole one.
    EXPECT_EQ(NamesIn(dir.Folder()),
              (std::vector<std::string>{"a.txt", "a.txt.lof.log", "c.txt", "gone.bin"}));
    const auto lines = LogMessages(lof + ".log");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "LOF part for : a.txt created");
    EXPECT_EQ(lines.back(), failed.text);
    if (c.hashing) { // the hashing pass reads such a file as empty input and goes on
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "The file : " + bad + " has hash key : " + Md5Of("")),
                  lines.end());
    }
}

// clang-format off
const BadSourceCase kBadSourceCases[] = {
    {"MissingUnhashed",      false, false},
    {"MissingHashed",        true,  false},
    {"MissingHashedLofx",    true,  true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinBadSourceTest, ::testing::ValuesIn(kBadSourceCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(JoinStartTest, AFolderOrAMissingFileAmongTheInputsIsRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string folder = dir.Path("sub");
    std::filesystem::create_directory(ToPath(folder));
    for (const std::string& input : {folder, dir.Path("missing.bin")}) {
        RecordingJobControl jc;
        const JobResult result = JoinFiles(Request({a, input}, true, false, true), jc.JoinSlot());
        EXPECT_EQ(result.Outcome, JobOutcome::Refused);
        // The system's reason, naming the input.
        EXPECT_EQ(result.RefusalMessage.rfind(input + ": ", 0), 0u) << result.RefusalMessage;
        // Only the log is written, and it says why.
        EXPECT_EQ(NamesIn(dir.Folder()),
                  (std::vector<std::string>{"a.txt", "a.txt.lof.log", "sub"}));
        EXPECT_EQ(
            LogMessages(dir.Path("a.txt.lof.log")),
            (std::vector<std::string>{"Start creating " + a + ".lof", result.RefusalMessage}));
    }
}

// A source that changes while it is joined: the set would store a hash that does not match
// its bytes, or an entry that does not match its data. The join fails, and the set of that
// name from an earlier join stays as it was.
struct ChangeCase {
    const char* label;
    bool hashing;
    bool lofx;
    // What happens to the source once the copy has written this many bytes of it.
    enum { Shrinks, Grows, OverwrittenInPlace } change;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.label;
}

class SourceChangedTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SourceChangedTest, FailsTheJobAndKeepsTheEarlierSet) {
    const ChangeCase& c = GetParam();
    TempDir dir;
    const std::string original = PatternBytes(4 * kMiB + 5, 1);
    const std::string big = dir.Write("big.bin", original);
    const std::string tail = dir.Write("c.txt", "tail");
    const std::string lof = big + ".lof";
    // The earlier set of that name.
    const std::vector<std::string> outputs =
        c.lofx ? std::vector<std::string>{big + ".lofx"} : std::vector<std::string>{lof, lof + "i"};
    for (const std::string& output : outputs)
        WriteAll(output, "earlier " + output);

    RecordingJobControl jc;
    // The change comes once the hashing is over (or at once without it), while the bytes are
    // copied into the data file.
    std::atomic_bool hashed{!c.hashing};
    std::atomic_bool changed{false};
    jc.onPump = [&](RecordingJobControl& j) {
        if (j.status == "Creating LOF")
            hashed = true;
    };
    const std::string data = c.lofx ? big + ".lofx" : lof;
    const ScopedFaultHook hook([&](FileOperation op, const std::string& path, std::int64_t bytes) {
        if (op == FileOperation::Write && path == data && bytes >= kMiB / 2 && !changed) {
            while (!hashed)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            changed = true;
            switch (c.change) {
            case ChangeCase::Shrinks:
                std::filesystem::resize_file(ToPath(big), kMiB + kMiB / 2);
                break;
            case ChangeCase::Grows:
                std::ofstream(ToPath(big), std::ios::binary | std::ios::app) << "more";
                break;
            case ChangeCase::OverwrittenInPlace: {
                // Same size, other bytes, a later change time.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::fstream f(ToPath(big), std::ios::binary | std::ios::in | std::ios::out);
                f.seekp(3 * kMiB);
                f << "XXXX";
                break;
            }
            }
        }
        return 0;
    });
    std::string errorText;
    try {
        JoinFiles(Request({big, tail}, c.hashing, c.lofx, true), jc.JoinSlot());
        ADD_FAILURE() << "a set was stored from a file that changed";
    } catch (const JobFailure& e) {
        errorText = e.what();
    }
    ASSERT_TRUE(changed);
    EXPECT_EQ(errorText, big + " changed while it was being joined");
    ExpectAbandoned(jc, JobSlot::Join);
    for (const std::string& output : outputs)
        EXPECT_EQ(ReadAll(output), "earlier " + output);
    EXPECT_TRUE(TemporariesIn(dir.Folder()).empty());
    const auto lines = LogMessages(lof + ".log");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), errorText);
}

// clang-format off
const ChangeCase kChangeCases[] = {
    {"ShrinksLofx",             false, true,  ChangeCase::Shrinks},
    {"GrowsHashed",             true,  false, ChangeCase::Grows},
    {"GrowsUnhashed",           false, false, ChangeCase::Grows},
    {"OverwrittenAfterHashing", true,  false, ChangeCase::OverwrittenInPlace},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(JoinEngine, SourceChangedTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& info) { return std::string(info.param.label); });

#ifdef __linux__
// A file of /proc measures 0 bytes and yet reads as text: stored, it would be an empty entry
// with the hash of that text.
TEST(JoinFailureTest, AFileWhoseSizeSaysNothingIsNotStored) {
    TempDir dir;
    const std::string first = dir.Write("first.txt", "abc");
    if (FileSizeOf("/proc/self/status") != 0)
        GTEST_SKIP() << "/proc/self/status has a size here";
    RecordingJobControl jc;
    const JoinRequest request = [&] {
        JoinRequest r = Request({first, "/proc/self/status"}, true, false, false);
        return r;
    }();
    EXPECT_THROW(JoinFiles(request, jc.JoinSlot()), JobFailure);
    EXPECT_EQ(NamesIn(dir.Folder()), (std::vector<std::string>{"first.txt"}));
}
#endif

#ifdef __linux__
TEST(JoinFailureTest, ReadOnlyFolderStopsBeforeAnyOutput) {
    TempDir dir;
    const std::string folder = dir.Path("disk");
    TmpfsMount disk(folder);
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    const std::string a = folder + "/a.txt";
    WriteAll(a, "abc");
    if (!disk.MakeReadOnly())
        GTEST_SKIP() << "remounting a tmpfs read-only is not permitted here";

    for (const bool writeLog : {true, false}) {
        SCOPED_TRACE(writeLog ? "with log" : "without log");
        RecordingJobControl jc;
        const FailedJob failed = ExpectFileError(jc, JobSlot::Join, [&] {
            JoinFiles(Request({a}, true, true, writeLog), jc.JoinSlot());
        });
        EXPECT_EQ(failed.path, writeLog ? a + ".lof.log" : a + ".lofx");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ToPath(folder)), {}), 1);
    }
}

TEST(JoinFailureTest, FullDiskStopsTheJobAndLogsTheError) {
    for (const bool lofx : {false, true}) {
        SCOPED_TRACE(lofx ? "LOFx" : "LOF+LOFi");
        TempDir dir, elsewhere;
        const std::string folder = dir.Path("disk");
        TmpfsMount disk(folder, "size=1m");
        if (!disk.Mounted())
            GTEST_SKIP() << "mounting a 1 MiB tmpfs is not permitted here";
        const std::string a = folder + "/a.txt";
        WriteAll(a, "abc");
        const std::string big = elsewhere.Write("big.bin", PatternBytes(3 * kMiB));

        RecordingJobControl jc;
        const FailedJob failed = ExpectFileError(jc, JobSlot::Join, [&] {
            JoinFiles(Request({a, big}, false, lofx, true), jc.JoinSlot());
        });
        // The data and the index fill the same disk at once: whichever finds it full first
        // stops the job.
        const std::string data = lofx ? a + ".lofx" : a + ".lof";
        EXPECT_TRUE(failed.path == data || failed.path == a + ".lofi") << failed.path;
        EXPECT_EQ(failed.systemText, std::generic_category().message(ENOSPC));
        EXPECT_TRUE(jc.status == "Creating LOF" || jc.status == "Creating LOFi") << jc.status;
        EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"a.txt", "a.txt.lof.log"}));
        const auto lines = LogMessages(a + ".lof.log");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines.back(), failed.text);
    }
}
#endif

// A failing disk without mounting anything: each file operation of the job fails in turn.
struct JoinFaultCase : FaultRow {
    bool lofx;
    bool log;
};

void PrintTo(const JoinFaultCase& c, std::ostream* os) {
    PrintTo(static_cast<const FaultRow&>(c), os);
}

class JoinFaultTest : public ::testing::TestWithParam<JoinFaultCase> {};

TEST_P(JoinFaultTest, StopsCleanlyWithTheSystemsErrorLoggedLast) {
    const JoinFaultCase& c = GetParam();
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string big = dir.Write("big.bin", PatternBytes(3 * kMiB));
    RecordingJobControl jc;
    // Nothing of the failed join stays: no container, no temporary.
    const FaultScene scene{
        dir.Folder(), c.log ? a + ".lof.log" : "", {a + ".lof", a + ".lofi", a + ".lofx"}};
    // A LOFx's index lies beside it only until it is appended: its failure names the LOFx.
    const bool lofxIndex = c.lofx && std::string(c.suffix) == ".lofi";
    ExpectFaultContract(
        c, jc, JobSlot::Join, scene,
        [&] {
            JoinFiles(Request({a, big}, false, c.lofx, c.log), jc.JoinSlot());
        },
        lofxIndex ? ".lofx" : nullptr);
}

// clang-format off
const JoinFaultCase kJoinFaults[] = {
    {{"LogCannotBeCreated",  FileOperation::Open,   ".lof.log",  EROFS,  0,    ""},             false, true},
    {{"LofCannotBeCreated",  FileOperation::Open,   "a.txt.lof", EROFS,  0,    ""},             false, false},
    {{"DiskFullInTheLof",    FileOperation::Write,  "a.txt.lof", ENOSPC, kMiB, "Creating LOF"},  false, true},
    {{"DiskFullInTheLofi",   FileOperation::Write,  ".lofi",     ENOSPC, 0,    "Creating LOFi"}, true,  true},
    {{"SourceUnreadable",    FileOperation::Read,   "big.bin",   EIO,    0,    "Creating LOF"},  false, true},
    {{"LofiCloseFails",      FileOperation::Close,  ".lofi",     EIO,    0,    "Creating LOF"},  false, true},
    {{"LofxCannotBeNamed",   FileOperation::Rename, ".lofx",     EACCES, 0,    "Creating LOF"},  true,  true},
    {{"DiskFullInTheLofx",   FileOperation::Write,  ".lofx",     ENOSPC, 0,    "Creating LOF"},  true,  true},
    {{"LofNeverReachesTheDisk",  FileOperation::Sync, "a.txt.lof",  EIO, 0,    "Creating LOF"},  false, true},
    {{"LofiNeverReachesTheDisk", FileOperation::Sync, ".lofi",      EIO, 0,    "Creating LOF"},  false, true},
    {{"LofxNeverReachesTheDisk", FileOperation::Sync, ".lofx",      EIO, 0,    "Creating LOF"},  true,  true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinFaultTest, ::testing::ValuesIn(kJoinFaults), kByLabel);

// Small files reach the LOF in batches: a batch that cannot be written stops the join as
// any failed write does, with or without the digests running beside the copy.
class JoinBatchFaultTest : public ::testing::TestWithParam<bool> {};

TEST_P(JoinBatchFaultTest, DiskFullWhileSmallFilesAreWrittenStopsCleanly) {
    const bool hashing = GetParam();
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i)
        paths.push_back(dir.Write("f" + std::to_string(i), PatternBytes(50 * 1000, i)));
    RecordingJobControl jc;
    const std::string first = paths.front();
    const FaultScene scene{dir.Folder(), first + ".lof.log", {first + ".lof", first + ".lofi"}};
    const FaultRow row{"DiskFullInABatch", FileOperation::Write, ".lof", ENOSPC, 0, "Creating LOF"};
    ExpectFaultContract(row, jc, JobSlot::Join, scene,
                        [&] { JoinFiles(Request(paths, hashing, false, true), jc.JoinSlot()); });
    // The failure comes once about a megabyte of files is gathered, within the join.
    const auto lines = LogMessages(first + ".lof.log");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].starts_with("Start creating LOF part for"))
        << lines[lines.size() - 2];
}

INSTANTIATE_TEST_SUITE_P(JoinEngine, JoinBatchFaultTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Hashing" : "NoHashing"; });

TEST(JoinFailureTest, LofxNameThatCannotBeReplacedStopsTheJob) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string b = dir.Write("b.txt", "defg");
    std::filesystem::create_directory(ToPath(a + ".lofx")); // a folder of the LOFx's name
    std::filesystem::create_directory(ToPath(a + ".lofx/inside"));

    RecordingJobControl jc;
    const FailedJob failed = ExpectFileError(jc, JobSlot::Join, [&] {
        JoinFiles(Request({a, b}, true, true, true), jc.JoinSlot());
    });
    EXPECT_EQ(failed.path, a + ".lofx");
    EXPECT_TRUE(IsDirectory(a + ".lofx"));
    // Nothing of the failed join stays: no LOF, no LOFi, no temporaries.
    EXPECT_FALSE(FileExists(a + ".lof"));
    EXPECT_FALSE(FileExists(a + ".lofi"));
    EXPECT_EQ(TemporariesIn(dir.Folder()), std::vector<std::string>{});
    const auto lines = LogMessages(a + ".lof.log");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Start creating LOFx");
    EXPECT_EQ(lines.back(), failed.text);
}

// The LOFx takes the place of the LOF and LOFi of its name: a folder under one of those names
// stops the job before any name changes, and the error names that folder, not the LOFx.
TEST(JoinFailureTest, AFolderUnderANameOfThePairStopsALofxJoinNamingIt) {
    for (const char* pairName : {".lof", ".lofi"}) {
        SCOPED_TRACE(pairName);
        TempDir dir;
        const std::string a = dir.Write("a.txt", "abc");
        const std::string folder = a + pairName;
        std::filesystem::create_directory(ToPath(folder));
        const std::string other = a + (std::string(pairName) == ".lof" ? ".lofi" : ".lof");
        WriteAll(other, "earlier");

        RecordingJobControl jc;
        const FailedJob failed = ExpectFileError(
            jc, JobSlot::Join, [&] { JoinFiles(Request({a}, true, true, false), jc.JoinSlot()); });
        EXPECT_EQ(failed.path, folder);
        EXPECT_TRUE(IsDirectory(folder));
        EXPECT_EQ(ReadAll(other), "earlier");
        EXPECT_FALSE(PathExists(a + ".lofx"));
        EXPECT_EQ(TemporariesIn(dir.Folder()), std::vector<std::string>{});
    }
}

} // namespace
} // namespace trevo::test
