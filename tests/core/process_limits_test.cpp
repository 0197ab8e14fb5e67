// The jobs when the process runs short of what the system lends it: a thread that cannot be
// started (a limit on processes, a container's pids limit) fails the job with the system's
// text, every thread it started joined and nothing half-written left.
#include "extract/extract_engine.h"
#include "formats/hash_file.h"
#include "join/join_engine.h"

#include "fault_contract.h"
#include "formats/md5.h"
#include "job_checks.h"
#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "platform/threads.h"
#include "recording_job_control.h"
#include "temp_dir.h"
#include "thread_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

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

} // namespace
} // namespace trevo::test
