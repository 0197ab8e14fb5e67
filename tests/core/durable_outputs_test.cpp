// Outputs reach the disk before they take their names, and their names before the job is
// done: every job waits for the disk in that order (seen through the file-fault hook), a
// failing wait fails the job and leaves nothing half-written, turning the waits off leaves
// them all out, and a power cut right after a job (an ext4 image copied as its disk holds
// it) keeps everything the job said it wrote.
#include "extract/extract_engine.h"
#include "join/join_engine.h"
#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "split/rejoin.h"
#include "split/split_engine.h"
#include "split_fixtures.h"
#include "temp_dir.h"
#ifdef __linux__
#include "ext4_mount.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace trevo::test {
namespace {

// An extraction's info lines, not looked at here.
class SilentReport : public ExtractReport {
  public:
    void ClearInfo() override {}
    void AddInfoLine(const std::string&) override {}
};

struct Event {
    FileOperation operation;
    std::string path;
};

// Every wait for the disk and every rename (a name taken) of the jobs run while it lives.
class EventLog {
  public:
    explicit EventLog(int failSyncWith = 0) {
        SetFileFaultHook(
            [this, failSyncWith](FileOperation op, const std::string& path, std::int64_t) {
                if (op != FileOperation::Sync && op != FileOperation::Rename)
                    return 0;
                std::lock_guard lock(mutex_);
                events_.push_back({op, path});
                return op == FileOperation::Sync ? failSyncWith : 0;
            });
    }
    ~EventLog() { SetFileFaultHook({}); }
    std::vector<Event> Events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    std::mutex mutex_;
    std::vector<Event> events_;
};

// Inputs made without waiting for the disk, whatever the job under test does after.
class Unsynced {
  public:
    Unsynced() { SetSyncOutputs(false); }
    ~Unsynced() { SetSyncOutputs(was_); }

  private:
    bool was_ = SyncOutputs();
};

// What a job under test writes, run with the folder its outputs go to.
struct DurableCase {
    const char* label;
    // Prepares the inputs in `in` and runs the job into `out`.
    std::function<void(TempDir& in, const std::string& out, RecordingJobControl& jc)> run;
    // The final names the job takes in out.
    std::vector<std::string> outputs;
};

void PrintTo(const DurableCase& c, std::ostream* os) {
    *os << c.label;
}

void Join(TempDir& in, const std::string& out, RecordingJobControl& jc, bool lofx) {
    JoinRequest request;
    request.Paths = {in.Write("a.txt", "abc"), in.Write("big.bin", PatternBytes(3 << 20))};
    request.MakeLOFx = lofx;
    request.OutputBase = out + "set";
    JoinFiles(request, jc.JoinSlot());
}

// A set of 40 small files and one large one, joined into in, then extracted into out.
void Extract(TempDir& in, const std::string& out, RecordingJobControl& jc) {
    JoinRequest join;
    for (int i = 1; i <= 40; ++i)
        join.Paths.push_back(in.Write("f" + std::to_string(i), PatternBytes(100 * i, i)));
    join.Paths.push_back(in.Write("large", PatternBytes(3 << 20)));
    join.OutputBase = in.Path("set");
    RecordingJobControl joining;
    {
        const Unsynced inputs;
        JoinFiles(join, joining.JoinSlot());
    }
    ExtractRequest request;
    request.Path = in.Path("set.lofi");
    request.OutputFolder = out;
    request.WriteLog = true;
    SilentReport report;
    ExtractLOFix(request, jc.SplitSlot(), report);
}

void Split(TempDir& in, const std::string& out, RecordingJobControl& jc) {
    SplitRequest request = IntoParts(in.Write("movie.avi", PatternBytes(3 << 20)), out, 8);
    SplitPlainFile(request, jc.SplitSlot());
}

void RejoinDeleting(TempDir& in, const std::string& out, RecordingJobControl& jc) {
    std::string first;
    {
        const Unsynced inputs;
        first = SplitIntoParts(in.Write("whole.bin", PatternBytes(3 << 20)), in.Folder(), 3, true);
    }
    RejoinParts({first, out + "whole.bin", true}, jc.SplitSlot());
}

std::vector<std::string> ExtractedNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i)
        names.push_back("[" + std::to_string(i) + "]f" + std::to_string(i));
    names.push_back("[41]large");
    return names;
}

std::vector<std::string> PartNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 8; ++i)
        names.push_back("movie.avi.00" + std::to_string(i));
    return names;
}

const DurableCase kCases[] = {
    {"JoinOfAPair",
     [](TempDir& in, const std::string& out, RecordingJobControl& jc) { Join(in, out, jc, false); },
     {"set.lof", "set.lofi"}},
    {"JoinOfALofx",
     [](TempDir& in, const std::string& out, RecordingJobControl& jc) { Join(in, out, jc, true); },
     {"set.lofx"}},
    {"ExtractionOfManyFiles", Extract, ExtractedNames()},
    {"SplitIntoEightParts", Split, PartNames()},
    {"RejoinThatDeletesTheParts", RejoinDeleting, {"whole.bin"}},
};

class DurableOutputsTest : public ::testing::TestWithParam<DurableCase> {
  protected:
    void SetUp() override { SetSyncOutputs(true); }
    void TearDown() override { SetSyncOutputs(true); }
    TempDir in, out;
    RecordingJobControl jc;
};

// Each output's bytes are waited for (alone, or with a flush of the whole file system) before
// its name is taken, and the folder after the last name.
TEST_P(DurableOutputsTest, EveryNameIsTakenAfterItsBytesReachedTheDiskAndFlushedAfter) {
    const DurableCase& c = GetParam();
    EventLog log;
    c.run(in, out.Folder(), jc);
    const std::vector<Event> events = log.Events();
    std::size_t lastName = 0;
    for (const std::string& name : c.outputs) {
        const std::string path = out.Path(name);
        std::size_t named = events.size();
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].operation == FileOperation::Rename && events[i].path == path) {
                named = i;
                break;
            }
        ASSERT_LT(named, events.size()) << name << " never took its name";
        lastName = std::max(lastName, named);
        bool flushed = false;
        for (std::size_t i = 0; i < named; ++i)
            flushed = flushed || (events[i].operation == FileOperation::Sync &&
                                  (events[i].path == path || events[i].path == out.Folder()));
        EXPECT_TRUE(flushed) << name << " took its name before its bytes reached the disk";
    }
    bool folderFlushed = false;
    for (std::size_t i = lastName + 1; i < events.size(); ++i)
        folderFlushed = folderFlushed || (events[i].operation == FileOperation::Sync &&
                                          events[i].path == out.Folder());
    EXPECT_TRUE(folderFlushed) << "the folder was not flushed after the last name";
}

// A disk that cannot keep what was written fails the job with the system's reason; no new
// name is taken and nothing half-written stays (a rejoin keeps its parts).
TEST_P(DurableOutputsTest, AFailingFlushFailsTheJobAndNamesNothing) {
    const DurableCase& c = GetParam();
    std::vector<std::string> before;
    try {
        EventLog log(EIO);
        c.run(in, out.Folder(), jc);
        FAIL() << "the job did not fail";
    } catch (const FileError& error) {
        EXPECT_EQ(error.Code(), EIO);
    }
    EXPECT_EQ(TemporariesIn(out.Folder()), std::vector<std::string>{});
    for (const std::string& name : NamesIn(out.Folder()))
        EXPECT_FALSE(name.starts_with(".")) << name << " was left behind";
    // An extraction names each target in its turn; none before the first flush.
    for (const std::string& name : c.outputs)
        EXPECT_FALSE(PathExists(out.Path(name))) << name;
    if (std::string(c.label) == "RejoinThatDeletesTheParts") {
        for (int k = 1; k <= 3; ++k)
            EXPECT_TRUE(FileExists(in.Path("whole.bin.00" + std::to_string(k))));
    }
}

// Scratch work: with the waits turned off no job waits for the disk at all.
TEST_P(DurableOutputsTest, TurnedOffNothingWaitsForTheDisk) {
    const DurableCase& c = GetParam();
    EventLog log;
    SetSyncOutputs(false);
    c.run(in, out.Folder(), jc);
    for (const Event& e : log.Events())
        EXPECT_NE(e.operation, FileOperation::Sync) << e.path;
    for (const std::string& name : c.outputs)
        EXPECT_TRUE(FileExists(out.Path(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(Jobs, DurableOutputsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Small targets wait for the disk in groups: before each wait the engine lets the writers
// write what they may ahead of it. Whatever the pace of the writers and of the engine (each
// slowed at random here), every target is named, each once its group reached the disk.
TEST(DurableExtractionTest, ManySmallTargetsAreNamedWhateverThePaceOfTheWriters) {
    SetSyncOutputs(true);
    TempDir in, out;
    std::vector<FixtureEntry> entries;
    for (int i = 1; i <= 1500; ++i)
        entries.push_back(Unhashed("f" + std::to_string(i), PatternBytes(10 + i % 700, i)));
    // A large entry in the middle is written alone.
    entries.insert(entries.begin() + 700, Unhashed("large", PatternBytes(600 * 1024)));
    const std::string set = WriteLofiSet(in, "set.lofi", BuildLofSet(entries));
    std::mt19937 random(7);
    std::mutex randomLock;
    const auto pause = [&](int most) {
        int us;
        {
            std::lock_guard lock(randomLock);
            us = std::uniform_int_distribution<int>(0, most)(random);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    };
    SetFileFaultHook([&](FileOperation op, const std::string&, std::int64_t) {
        if (op == FileOperation::Write)
            pause(60);
        return 0;
    });
    RecordingJobControl jc;
    jc.onPump = [&](RecordingJobControl&) { pause(40); };
    // A job that never ends fails here rather than at the test runner's limit.
    std::atomic_bool ended{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!ended) {
            std::fprintf(stderr, "the extraction did not end within a minute\n");
            std::_Exit(1);
        }
    });
    ExtractRequest request{set, out.Folder(), false, false};
    SilentReport report;
    const JobResult result = ExtractLOFix(request, jc.SplitSlot(), report);
    ended = true;
    watchdog.join();
    SetFileFaultHook({});
    EXPECT_EQ(result.Outcome, JobOutcome::Finished);
    EXPECT_EQ(NamesIn(out.Folder()).size(), entries.size());
    EXPECT_TRUE(ReadAll(out.Path("[701]large")) == PatternBytes(600 * 1024));
}

#ifdef __linux__
// The jobs on a small ext4 disk that loses its power the moment each job is done: after the
// journal's replay, every output holds exactly what the job wrote.
class PowerCutTest : public ::testing::TestWithParam<DurableCase> {
  protected:
    void SetUp() override { SetSyncOutputs(true); }
    void TearDown() override { SetSyncOutputs(true); }
    TempDir in, work;
    RecordingJobControl jc;
};

TEST_P(PowerCutTest, KeepsWhatTheJobSaidItWrote) {
    const DurableCase& c = GetParam();
    const std::string mounted = work.Path("disk");
    Ext4Mount disk(mounted, 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    const std::string folder = IncludeTrailingDelimiter(mounted);
    c.run(in, folder, jc);
    ExpectKeptThroughPowerCut(disk, folder, c.outputs, work.Path("after"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, PowerCutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });
#endif

} // namespace
} // namespace trevo::test
