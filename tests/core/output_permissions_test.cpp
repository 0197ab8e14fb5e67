// Who may read what the jobs write. A file that replaces another keeps its permission bits,
// owner and group, as emptying it in place would have; a new output is no more open than
// what it is made of (the parts of a private file, the set of one, the files extracted from
// one, the file rebuilt from private parts); all else gets what the umask gives. While an
// output takes its name, its temporary is no more open than the output will be.
#include "extract/extract_engine.h"
#include "file_faults.h"
#include "join/join_engine.h"
#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "split/rejoin.h"
#include "split/split_engine.h"
#include "split_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32 // Windows has no permission bits; its files inherit their folder's access lists.

#include <sys/stat.h>
#include <unistd.h>

namespace trevo::test {
namespace {

// The process's umask for one test, put back afterwards.
class UmaskScope {
  public:
    explicit UmaskScope(mode_t mask) : earlier_(::umask(mask)) {}
    ~UmaskScope() { ::umask(earlier_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

  private:
    mode_t earlier_;
};

struct Stat {
    mode_t mode = 0; // permission bits
    uid_t owner = 0;
    gid_t group = 0;
};

Stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_mode & 07777, st.st_uid, st.st_gid};
}

void SetMode(const std::string& path, mode_t mode) {
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

enum class Engine { Split, Rejoin, Extract, ExtractLofx, Join, JoinLofx, JoinLog };

struct ModeCase {
    const char* label;
    Engine engine;
    mode_t umask;
    // The file split; every part rejoined; the data file (LOF or LOFx) extracted from; the
    // second of two files joined (the first is 0644).
    mode_t source;
    int earlier;     // the mode of an earlier file under every output's name, -1 for none
    mode_t expected; // of every output
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.label;
}

class OutputModeTest : public ::testing::TestWithParam<ModeCase> {
  protected:
    // The outputs of the case's job, in out; the job's sources go to in.
    std::vector<std::string> Outputs(const ModeCase& c) const {
        switch (c.engine) {
        case Engine::Split: {
            std::vector<std::string> paths{out.Path("secret.txt.001"), out.Path("secret.txt.002"),
                                           out.Path("secret.txt.003")};
            for (const std::string& extra : SplitExtraPaths(SplitOf()))
                paths.push_back(extra);
            return paths;
        }
        case Engine::Rejoin:
            return {out.Path("secret.txt")};
        case Engine::Extract:
        case Engine::ExtractLofx:
            return {ExtractTargetPath(out.Folder(), 1, "a.txt"),
                    ExtractTargetPath(out.Folder(), 2, "b.txt")};
        case Engine::Join:
            return {out.Path("set.lof"), out.Path("set.lofi")};
        case Engine::JoinLofx:
            return {out.Path("set.lofx")};
        case Engine::JoinLog:
            return {out.Path("set.lof.log")};
        }
        return {};
    }

    SplitRequest SplitOf() const {
        SplitRequest request = IntoParts(in.Path("secret.txt"), out.Folder(), 3);
        request.Manifest = true;
        request.Scripts = true;
        return request;
    }

    JobResult Run(const ModeCase& c) {
        const std::string bytes = PatternBytes(5000, 3);
        switch (c.engine) {
        case Engine::Split:
            SetMode(in.Write("secret.txt", bytes), c.source);
            return SplitPlainFile(SplitOf(), jc.SplitSlot());
        case Engine::Rejoin: {
            WriteParts(out, "secret.txt", {2048, 2048, 100});
            for (int k = 1; k <= 3; ++k)
                SetMode(out.Path(SplitPartName("secret.txt", k, 3)), c.source);
            return RejoinParts({out.Path("secret.txt.001"), "", false}, jc.SplitSlot());
        }
        case Engine::Extract:
        case Engine::ExtractLofx: {
            const LofSet set = BuildLofSet({Hashed("a.txt", bytes), Hashed("b.txt", "bee")});
            const bool lofx = c.engine == Engine::ExtractLofx;
            const std::string path =
                lofx ? WriteLofx(in, "set.lofx", set) : WriteLofiSet(in, "set.lofi", set);
            SetMode(lofx ? path : in.Path("set.lof"), c.source);
            struct : ExtractReport {
                void ClearInfo() override {}
                void AddInfoLine(const std::string&) override {}
            } report;
            return ExtractLOFix({path, out.Folder(), false, true}, jc.SplitSlot(), report);
        }
        case Engine::Join:
        case Engine::JoinLofx:
        case Engine::JoinLog: {
            SetMode(in.Write("a.txt", bytes), 0644);
            SetMode(in.Write("b.txt", "bee"), c.source);
            JoinRequest request;
            request.Paths = {in.Path("a.txt"), in.Path("b.txt")};
            request.MakeLOFx = c.engine == Engine::JoinLofx;
            request.WriteLog = c.engine == Engine::JoinLog;
            request.OutputBase = out.Path("set");
            return JoinFiles(request, jc.JoinSlot());
        }
        }
        return {};
    }

    TempDir in, out;
    RecordingJobControl jc;
};

TEST_P(OutputModeTest, OutputsAreNoMoreOpenThanWhatTheyReplaceOrHold) {
    const ModeCase& c = GetParam();
    const UmaskScope umask(c.umask);
    const std::vector<std::string> outputs = Outputs(c);
    if (c.earlier >= 0)
        for (const std::string& path : outputs)
            SetMode(out.Write(ExtractFileName(path), "earlier"), static_cast<mode_t>(c.earlier));

    // A split's sh script may be run by whoever may read it; it is read by no one else.
    const auto expectedOf = [&](const std::string& path) {
        return path.ends_with(".join.sh") ? c.expected | ((c.expected & 0444) >> 2) : c.expected;
    };
    // The temporary of every output when it is about to be named or to replace a file
    // (neither an earlier file kept aside nor a commit's journal, which hold no new bytes):
    // the bits it had beyond its output's.
    std::atomic<unsigned> excess{0};
    const auto outputOfTemporary = [&](const std::string& name) -> const std::string* {
        if (name.find(".trevo-old-") != std::string::npos ||
            name.find(".trevo-commit-") != std::string::npos)
            return nullptr;
        for (const std::string& path : outputs)
            if (name.starts_with("." + ExtractFileName(path) + ".trevo-"))
                return &path;
        return nullptr;
    };
    const ScopedFaultHook hook([&](FileOperation operation, const std::string&, std::int64_t) {
        if (operation == FileOperation::Rename)
            for (const std::string& name : TemporariesIn(out.Folder()))
                if (const std::string* output = outputOfTemporary(name))
                    excess |= StatOf(out.Path(name)).mode & ~expectedOf(*output);
        return 0;
    });
    const JobResult result = Run(c);

    ASSERT_EQ(result.Outcome, JobOutcome::Finished) << result.RefusalMessage;
    for (const std::string& path : outputs)
        EXPECT_EQ(Octal(StatOf(path).mode), Octal(expectedOf(path))) << path;
    EXPECT_EQ(Octal(excess), "0000") << "a temporary was more open on its way";
}

// clang-format off
const ModeCase kModeCases[] = {
    // label                                 engine               umask  source earlier expected
    {"SplitOfAPrivateFile",                  Engine::Split,       022,   0600,  -1,     0600},
    // The parts' group need not be the file's: only what everyone could read is open to it.
    {"SplitOfAFileOnlyItsGroupReads",        Engine::Split,       022,   0640,  -1,     0600},
    {"SplitOfAnOpenFileAsTheUmaskSays",      Engine::Split,       022,   0644,  -1,     0644},
    {"SplitUnderAStricterUmask",             Engine::Split,       077,   0644,  -1,     0600},
    {"SplitOverPrivateParts",                Engine::Split,       022,   0644,  0600,   0600},
    {"RejoinOfPrivateParts",                 Engine::Rejoin,      022,   0600,  -1,     0600},
    {"RejoinOfOpenPartsAsTheUmaskSays",      Engine::Rejoin,      022,   0644,  -1,     0644},
    {"RejoinOverAPrivateFile",               Engine::Rejoin,      022,   0644,  0600,   0600},
    {"RejoinOfPrivatePartsOverAnOpenFile",   Engine::Rejoin,      022,   0600,  0644,   0600},
    // As emptying the earlier file would have: its bits stay, whatever the umask.
    {"RejoinOverAnExecutable",               Engine::Rejoin,      022,   0644,  0755,   0755},
    {"RejoinOverAFileMoreOpenThanTheUmask",  Engine::Rejoin,      077,   0644,  0644,   0644},
    {"ExtractionFromAPrivateLof",            Engine::Extract,     022,   0600,  -1,     0600},
    {"ExtractionFromAPrivateLofx",           Engine::ExtractLofx, 022,   0600,  -1,     0600},
    {"ExtractionFromAnOpenSetAsTheUmaskSays",Engine::ExtractLofx, 022,   0644,  -1,     0644},
    {"ExtractionOverPrivateTargets",         Engine::Extract,     022,   0644,  0600,   0600},
    {"JoinWithAPrivateFile",                 Engine::Join,        022,   0600,  -1,     0600},
    {"JoinIntoALofxWithAPrivateFile",        Engine::JoinLofx,    022,   0600,  -1,     0600},
    {"JoinOfOpenFilesAsTheUmaskSays",        Engine::Join,        022,   0644,  -1,     0644},
    {"JoinOverAPrivateSet",                  Engine::Join,        022,   0644,  0600,   0600},
    {"JoinOverAPrivateLofx",                 Engine::JoinLofx,    022,   0644,  0600,   0600},
    {"LogOverAPrivateLog",                   Engine::JoinLog,     022,   0644,  0600,   0600},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Jobs, OutputModeTest, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A privileged process keeps also the owner and the group of the file it replaces.
TEST(OutputOwnerTest, ReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only a privileged process may give a file to another owner";
    const UmaskScope umask(022);
    TempDir dir;
    WriteParts(dir, "secret.txt", {2048, 100});
    const std::string target = dir.Write("secret.txt", "earlier");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    SetMode(target, 0640);

    RecordingJobControl jc;
    const JobResult result = RejoinParts({dir.Path("secret.txt.001"), "", false}, jc.SplitSlot());

    ASSERT_EQ(result.Outcome, JobOutcome::Finished) << result.RefusalMessage;
    const Stat now = StatOf(target);
    EXPECT_EQ(now.owner, 65534u);
    EXPECT_EQ(now.group, 65534u);
    EXPECT_EQ(Octal(now.mode), "0640");
}

} // namespace
} // namespace trevo::test

#endif
