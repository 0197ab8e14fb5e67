// The jobs when the process runs short of what the system lends it: a thread that cannot be
// started (a limit on processes, a container's pids limit) and no file descriptor left
// (ulimit -n). Either fails the job with the system's text, every thread it started joined
// and nothing half-written left; neither may ever pass for a verdict about the files (a wrong
// hash, a source that changed).
#include "extract/extract_engine.h"
#include "formats/hash_file.h"
#include "join/join_engine.h"

#include "fault_contract.h"
#include "file_faults.h"
#include "formats/md5.h"
#include "job_checks.h"
#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "platform/system_info.h"
#include "platform/threads.h"
#include "recording_job_control.h"
#include "split/rejoin.h"
#include "split_fixtures.h"
#include "temp_dir.h"
#include "thread_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <vector>

#ifndef _WIN32
#include <sched.h>
#endif

namespace trevo::test {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

using Lines = std::vector<std::string>;

bool HasLineWith(const Lines& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    });
}

// The text a refused thread start ends a job with.
std::string RefusedThreadText(int code) {
    return std::system_error(std::error_code(code, std::generic_category()),
                             "cannot start a thread")
        .what();
}

// Runs job, which must end because faults refused a thread, and checks what such a job
// leaves: the system's reason, no descriptor of its own still open, the slot idle. Answers
// the error's text, or nothing when no start was refused (no thread of the kind was wanted:
// the job then ran as usual, and nothing is checked).
std::optional<std::string> ExpectThreadRefused(const ThreadFaults& faults, RecordingJobControl& jc,
                                               JobSlot slot, const std::function<void()>& job) {
    const std::size_t descriptors = OpenDescriptors();
    std::optional<std::string> text;
    std::error_code code;
    try {
        job();
    } catch (const std::system_error& e) {
        code = e.code();
        text = e.what();
    }
    if (faults.Refused() == 0 && !text)
        return std::nullopt;
    EXPECT_TRUE(text) << "the job reported success";
    EXPECT_EQ(code, std::error_code(EAGAIN, std::generic_category()));
    EXPECT_EQ(text.value_or(""), RefusedThreadText(EAGAIN));
    EXPECT_EQ(OpenDescriptors(), descriptors);
    ExpectAbandoned(jc, slot);
    return text.value_or("");
}

// Fails the opens of a path ending with suffix with code, from the nth open of it on (the
// first is 1), counting every open of it.
class FailFromNthOpen {
  public:
    FailFromNthOpen(std::string suffix, int nth, int code)
        : hook_([this, suffix = std::move(suffix), nth,
                 code](FileOperation operation, const std::string& path, std::int64_t) {
              if (operation != FileOperation::Open || !path.ends_with(suffix))
                  return 0;
              return ++opens_ >= nth ? code : 0;
          }) {}
    int Opens() const { return opens_; }

  private:
    std::atomic<int> opens_{0};
    ScopedFaultHook hook_;
};

const char* ErrnoName(int code) {
    switch (code) {
    case EMFILE:
        return "EMFILE";
    case ENFILE:
        return "ENFILE";
    case EACCES:
        return "EACCES";
    case ENOENT:
        return "ENOENT";
    default:
        return "other";
    }
}

// A refused thread start: of one role (every role when none), after some of them started.
struct RefusalCase {
    const char* label;
    std::optional<ThreadRole> role;
    int allowed;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

// ---- The digest workers ----

// Which open of the file to hash finds no descriptor left: a small file is opened once, a
// large one once to be measured and once more by the worker that reads it.
struct ShortageCase {
    const char* label;
    std::size_t size;
    int nthOpen;
    int code;
};

void PrintTo(const ShortageCase& c, std::ostream* os) {
    *os << c.label;
}

class HashDescriptorShortageTest : public ::testing::TestWithParam<ShortageCase> {};

// No descriptor left says nothing about the file: hashed as empty input it would give a
// wrong digest of a file that is there.
TEST_P(HashDescriptorShortageTest, RaisesTheSystemsErrorRatherThanHashingEmptyInput) {
    const ShortageCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("f.bin", PatternBytes(c.size));
    FailFromNthOpen faults("f.bin", c.nthOpen, c.code);
    try {
        const auto digest = HashFile(path, [] { return true; });
        ADD_FAILURE() << "hashed as " << digest.value_or("nothing");
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), path);
        EXPECT_EQ(e.SystemText(), std::generic_category().message(c.code));
    }
    EXPECT_EQ(faults.Opens(), c.nthOpen);
}

// clang-format off
const ShortageCase kShortageCases[] = {
    {"SmallFileEMFILE",        100,      1, EMFILE},
    {"SmallFileENFILE",        100,      1, ENFILE},
    {"LargeFileMeasuredEMFILE", 2 * kMiB, 1, EMFILE},
    {"LargeFileOnWorkerEMFILE", 2 * kMiB, 2, EMFILE},
    {"LargeFileOnWorkerENFILE", 2 * kMiB, 2, ENFILE},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ProcessLimits, HashDescriptorShortageTest,
                         ::testing::ValuesIn(kShortageCases), kByLabel);

// A file that cannot be opened for a reason of its own still hashes as empty input.
TEST(HashFileLimitsTest, AFileThatCannotBeOpenedStillHashesAsEmptyInput) {
    TempDir dir;
    const std::string path = dir.Write("f.bin", PatternBytes(2 * kMiB));
    FileFaults faults;
    faults.Fail(FileOperation::Open, "f.bin", EACCES);
    EXPECT_EQ(HashFile(path, [] { return true; }), std::string(kEmptyInputHash));
}

class HashWorkersRefusedTest : public ::testing::TestWithParam<int> {};

// The workers start with the first digest that needs one. A worker the system refuses fails
// that digest, the workers already started are joined, and a later digest starts them anew.
TEST_P(HashWorkersRefusedTest, FailTheDigestAndStartAnewForTheNext) {
    const int allowed = GetParam();
    TempDir dir;
    const std::string bytes = PatternBytes(2 * kMiB);
    const std::string path = dir.Write("large.bin", bytes);
    {
        ThreadFaults faults(ThreadRole::Digest, allowed);
        std::string text;
        try {
            const auto digest = HashFile(path, [] { return true; });
            text = "hashed as " + digest.value_or("nothing");
        } catch (const std::system_error& e) {
            text = e.what();
        }
        if (faults.Asked() == 0)
            GTEST_SKIP() << "the digest workers were started by an earlier test of this process";
        if (faults.Refused() == 0)
            GTEST_SKIP() << "fewer than " << allowed + 1 << " digest workers on this machine";
        EXPECT_EQ(text, RefusedThreadText(EAGAIN));
    }
    EXPECT_EQ(HashFile(path, [] { return true; }), Md5::HashTextOf(bytes));
}

INSTANTIATE_TEST_SUITE_P(ProcessLimits, HashWorkersRefusedTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return "AfterStarting" + std::to_string(info.param);
                         });

#ifndef _WIN32
// A process bound to some processors (taskset, a container's CPU set) gets as many digest
// workers as it may use, not one per processor of the machine, which would crowd its copy.
TEST(UsableCoresTest, FollowTheProcessorsTheProcessIsBoundTo) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int available = CPU_COUNT(&original);
    EXPECT_EQ(UsableCores(), static_cast<unsigned>(available));
    for (const int bound : {1, 2, 3}) {
        if (bound > available)
            break;
        SCOPED_TRACE(bound);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < bound; ++cpu)
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        EXPECT_EQ(UsableCores(), static_cast<unsigned>(bound));
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    }
}
#endif

// ---- The join ----

JoinRequest HashedJoin(std::vector<std::string> paths) {
    JoinRequest r;
    r.Paths = std::move(paths);
    r.Hashing = true;
    r.WriteLog = true;
    return r;
}

class JoinThreadRefusedTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(JoinThreadRefusedTest, FailsTheJoinWithTheSystemsReason) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string big = dir.Write("big.bin", PatternBytes(3 * kMiB));
    RecordingJobControl jc;
    std::optional<std::string> text;
    {
        ThreadFaults faults(c.role, c.allowed);
        text = ExpectThreadRefused(faults, jc, JobSlot::Join, [&] {
            JoinFiles(HashedJoin({a, big}), jc.JoinSlot());
        });
    }
    if (!text)
        GTEST_SKIP() << "no thread of the kind was wanted (the digest workers were started by "
                        "an earlier test of this process)";
    // Nothing of the failed join stays; its log ends with the reason.
    EXPECT_EQ(NamesIn(dir.Folder()), (Lines{"a.txt", "a.txt.lof.log", "big.bin"}));
    ExpectLogEndsWith(a + ".lof.log", *text);
}

// clang-format off
const RefusalCase kJoinRefusals[] = {
    {"CopyBesideTheHashing",  ThreadRole::Copy,   0},
    {"FirstDigestWorker",     ThreadRole::Digest, 0},
    {"SecondDigestWorker",    ThreadRole::Digest, 1},
    {"EveryThread",           std::nullopt,       0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ProcessLimits, JoinThreadRefusedTest, ::testing::ValuesIn(kJoinRefusals),
                         kByLabel);

// Fails the open of big.bin made by the join's copy, or the one made for its digest. The
// copy opens the sources in the list's order, so the thread that opens a.txt (first in the
// list, small enough to be hashed from the bytes the copy read) is the copy's.
class FailJoinSourceOpen {
  public:
    FailJoinSourceOpen(bool copysOpen, int code)
        : hook_([this, copysOpen, code](FileOperation operation, const std::string& path,
                                        std::int64_t) {
              if (operation != FileOperation::Open)
                  return 0;
              std::lock_guard guard(lock_);
              if (path.ends_with("a.txt") && !copier_)
                  copier_ = std::this_thread::get_id();
              if (!path.ends_with("big.bin"))
                  return 0;
              ++opens_;
              return (copier_ == std::this_thread::get_id()) == copysOpen ? code : 0;
          }) {}
    int Opens() const {
        std::lock_guard guard(lock_);
        return opens_;
    }

  private:
    mutable std::mutex lock_;
    std::optional<std::thread::id> copier_;
    int opens_ = 0;
    ScopedFaultHook hook_;
};

class JoinDescriptorShortageTest : public ::testing::TestWithParam<std::tuple<bool, int>> {};

// A source hashed on a worker is opened twice, by the copy and for the digest, in either
// order. Whichever of the two finds no descriptor left fails the join with the system's
// text: the digest of empty input must not make it a source that changed.
TEST_P(JoinDescriptorShortageTest, FailsWithTheSystemsErrorNotAsAChangedSource) {
    const auto [copysOpen, code] = GetParam();
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    const std::string big = dir.Write("big.bin", PatternBytes(3 * kMiB));
    RecordingJobControl jc;
    FailedJob failed;
    {
        FailJoinSourceOpen faults(copysOpen, code);
        failed = ExpectFileError(jc, JobSlot::Join, [&] {
            JoinFiles(HashedJoin({a, big}), jc.JoinSlot());
        });
        EXPECT_GE(faults.Opens(), 1);
    }
    EXPECT_EQ(failed.path, big);
    EXPECT_EQ(failed.systemText, std::generic_category().message(code));
    EXPECT_EQ(NamesIn(dir.Folder()), (Lines{"a.txt", "a.txt.lof.log", "big.bin"}));
    const Lines lines = LogMessages(a + ".lof.log");
    EXPECT_FALSE(HasLineWith(lines, "changed")) << failed.text;
    ExpectLogEndsWith(a + ".lof.log", failed.text);
}

INSTANTIATE_TEST_SUITE_P(ProcessLimits, JoinDescriptorShortageTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(EMFILE, ENFILE)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "CopysOpen"
                                                                        : "DigestsOpen") +
                                    ErrnoName(std::get<1>(info.param));
                         });

// ---- The start checks ----

// No descriptor left while a rejoin looks at its first part or its checksum list says
// nothing about the parts: the job fails with the system's text, where a part that cannot
// be read for its own reason refuses the start.
class RejoinStartShortageTest : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(RejoinStartShortageTest, FailsTheJobInsteadOfRefusingIt) {
    const auto [suffix, code] = GetParam();
    TempDir dir;
    const std::string first =
        SplitIntoParts(dir.Write("f.bin", PatternBytes(5000)), dir.Folder(), 3, true);
    const Lines before = NamesIn(dir.Folder());
    RecordingJobControl jc;
    FileFaults faults;
    faults.Fail(FileOperation::Open, suffix, code);
    const FailedJob failed = ExpectFileError(jc, JobSlot::Split, [&] {
        RejoinParts({first, "", false}, jc.SplitSlot());
    });
    EXPECT_EQ(failed.systemText, std::generic_category().message(code));
    EXPECT_TRUE(jc.refusals.empty());
    EXPECT_EQ(NamesIn(dir.Folder()), before);
}

INSTANTIATE_TEST_SUITE_P(ProcessLimits, RejoinStartShortageTest,
                         ::testing::Combine(::testing::Values("f.bin.001", "f.bin.md5"),
                                            ::testing::Values(EMFILE, ENFILE)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)[6] == '0' ? "FirstPart"
                                                                                  : "Manifest") +
                                    ErrnoName(std::get<1>(info.param));
                         });

// ---- The extraction ----

class ExtractLimitsTest : public ::testing::Test {
  protected:
    std::string WriteSet(const std::vector<FixtureEntry>& entries) {
        return WriteLofiSet(src, "set.lofi", BuildLofSet(entries));
    }
    JobResult Run(const std::string& path) {
        const ExtractRequest request{path, out.Folder(), true, true};
        return ExtractLOFix(request, jc.SplitSlot(), report);
    }
    std::string LogPath() const { return ExtractionLogPath(out.Folder()); }

    TempDir src;
    TempDir out;
    RecordingJobControl jc;
    Lines info;
    struct LinesReport final : ExtractReport {
        explicit LinesReport(Lines& lines) : lines_(lines) {}
        void ClearInfo() override { lines_.clear(); }
        void AddInfoLine(const std::string& line) override { lines_.push_back(line); }
        Lines& lines_;
    } report{info};
};

class ExtractThreadRefusedTest : public ExtractLimitsTest,
                                 public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExtractThreadRefusedTest, FailsTheExtractionWithTheSystemsReason) {
    const std::map<std::string, std::string> targets{
        {"[1]big.bin", PatternBytes(3 * kMiB, 1)}, {"[2]a.txt", "abc"}, {"[3]b.txt", "defg"}};
    const std::string path = WriteSet({Hashed("big.bin", targets.at("[1]big.bin")),
                                       Hashed("a.txt", "abc"), Hashed("b.txt", "defg")});
    const RefusalCase& c = GetParam();
    std::optional<std::string> text;
    {
        ThreadFaults faults(c.role, c.allowed);
        text = ExpectThreadRefused(faults, jc, JobSlot::Split, [&] { Run(path); });
    }
    if (!text)
        GTEST_SKIP() << "no thread of the kind was wanted (one writer on one core, or the "
                        "digest workers started by an earlier test of this process)";
    // Nothing half-written stays: a target that is there is whole (a digest worker is
    // wanted only once the first target has its name).
    for (const std::string& name : NamesIn(out.Folder())) {
        if (name == "Extraction.log")
            continue;
        ASSERT_TRUE(targets.contains(name)) << name;
        EXPECT_EQ(ReadAll(out.Path(name)), targets.at(name)) << name;
        EXPECT_EQ(c.role, ThreadRole::Digest) << name;
    }
    EXPECT_EQ(TemporariesIn(out.Folder()), Lines{});
    EXPECT_FALSE(HasLineWith(info, "WRONG HASH"));
    ExpectLogEndsWith(LogPath(), *text);
}

// clang-format off
const RefusalCase kExtractRefusals[] = {
    {"FirstWriter",         ThreadRole::Writer, 0},
    {"SecondWriter",        ThreadRole::Writer, 1},
    {"FirstDigestWorker",   ThreadRole::Digest, 0},
    {"ThirdDigestWorker",   ThreadRole::Digest, 2},
    {"EveryThread",         std::nullopt,       0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ProcessLimits, ExtractThreadRefusedTest,
                         ::testing::ValuesIn(kExtractRefusals), kByLabel);

// How the target to read back for its check comes: a large one read on a worker, or one
// whose data ran short, read back in the check itself.
struct ReopenCase {
    const char* label;
    bool dataShort;
    int code;
};

void PrintTo(const ReopenCase& c, std::ostream* os) {
    *os << c.label;
}

class ExtractCheckReopenTest : public ExtractLimitsTest,
                               public ::testing::WithParamInterface<ReopenCase> {};

// The job wrote the target itself: a target that cannot be opened again for its check is a
// failure to read it, never the digest of empty input (which would call a whole file wrong).
TEST_P(ExtractCheckReopenTest, FailsTheJobInsteadOfReportingAWrongHash) {
    const ReopenCase& c = GetParam();
    const std::string bytes = PatternBytes(2 * kMiB, 3);
    LofSet set = BuildLofSet({Hashed("a.txt", "abc"), Hashed("big.bin", bytes)});
    if (c.dataShort)
        set.data.resize(3 + 100 * 1000); // the LOF ends 100 kB into big.bin
    const std::string path = WriteLofiSet(src, "set.lofi", set);
    FailedJob failed;
    {
        // The first open makes the target; the next one reads it back.
        FailFromNthOpen faults("]big.bin", 2, c.code);
        failed = ExpectFileError(jc, JobSlot::Split, [&] { Run(path); });
        EXPECT_EQ(faults.Opens(), 2);
    }
    EXPECT_EQ(failed.path, out.Path("[2]big.bin"));
    EXPECT_EQ(failed.systemText, std::generic_category().message(c.code));
    EXPECT_FALSE(HasLineWith(info, "WRONG HASH"));
    EXPECT_FALSE(HasLineWith(LogMessages(LogPath()), "WRONG HASH"));
    ExpectLogEndsWith(LogPath(), failed.text);
}

// clang-format off
const ReopenCase kReopenCases[] = {
    {"LargeTargetEMFILE",   false, EMFILE},
    {"LargeTargetENFILE",   false, ENFILE},
    {"LargeTargetEACCES",   false, EACCES},
    {"LargeTargetENOENT",   false, ENOENT},
    {"ShortTargetEMFILE",   true,  EMFILE},
    {"ShortTargetENOENT",   true,  ENOENT},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ProcessLimits, ExtractCheckReopenTest, ::testing::ValuesIn(kReopenCases),
                         kByLabel);

} // namespace
} // namespace trevo::test
