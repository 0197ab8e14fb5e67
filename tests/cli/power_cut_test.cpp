// trevo-cli on a small ext4 disk that loses its power the moment the program has ended: each
// job is run over the outputs of an earlier run of its own (the case that loses the user's
// data when new names come before new bytes), the disk's image is copied as it stands and its
// journal replayed, and every output holds what the job wrote. Linux only; skipped where a
// loop device cannot be mounted.
#include "cli_process.h"

#include "ext4_mount.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "run_command.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

struct PowerCutCase {
    const char* label;
    // The command, run over the earlier outputs of its own, with the disk's folder (ending
    // with "/").
    std::function<std::vector<std::string>(const std::string& disk)> arguments;
    std::vector<std::string> outputs; // below the disk's folder
};

void PrintTo(const PowerCutCase& c, std::ostream* os) {
    *os << c.label;
}

// The inputs of every case in their version v, each version's bytes another's: a large file,
// a small one, 30 small files joined into a set and the large one split into three parts.
void WriteInputs(const std::string& disk, unsigned v) {
    WriteAll(disk + "a.bin", PatternBytes(3 << 20, v));
    WriteAll(disk + "b.txt", "a small file, version " + std::to_string(v));
    std::vector<std::string> join{"join", "--quiet", "--no-sync", "-o", disk + "set"};
    for (unsigned i = 1; i <= 30; ++i) {
        join.push_back(disk + "s" + std::to_string(i));
        WriteAll(join.back(), PatternBytes(700 * i, i + v));
    }
    ASSERT_EQ(RunCli(join).status, 0);
    ASSERT_EQ(
        RunCli({"split", "--quiet", "--no-sync", "-n", "3", "-C", disk + "pieces", disk + "a.bin"})
            .status,
        0);
}

const PowerCutCase kCases[] = {
    {"JoinOverAnEarlierSet",
     [](const std::string& disk) {
         return std::vector<std::string>{"join",          "--quiet",      "-o",
                                         disk + "joined", disk + "a.bin", disk + "b.txt"};
     },
     {"joined.lof", "joined.lofi"}},
    {"ExtractionOverEarlierTargets",
     [](const std::string& disk) {
         return std::vector<std::string>{"extract", "--quiet", "-C", disk + "out",
                                         disk + "set.lofi"};
     },
     {"out/[1]s1", "out/[2]s2", "out/[15]s15", "out/[30]s30"}},
    {"SplitOverEarlierParts",
     [](const std::string& disk) {
         return std::vector<std::string>{"split",     "--quiet", "-n",           "4",
                                         "--scripts", "-C",      disk + "parts", disk + "a.bin"};
     },
     {"parts/a.bin.001", "parts/a.bin.004", "parts/a.bin.md5", "parts/a.bin.join.sh"}},
    {"RejoinThatDeletesItsParts",
     [](const std::string& disk) {
         return std::vector<std::string>{"rejoin", "--quiet",         "--delete-parts",
                                         "-o",     disk + "rejoined", disk + "pieces/a.bin.001"};
     },
     {"rejoined"}},
};

class CliPowerCutTest : public ::testing::TestWithParam<PowerCutCase> {
  protected:
    TempDir work;
};

TEST_P(CliPowerCutTest, KeepsWhatTheProgramSaidItWrote) {
    const PowerCutCase& c = GetParam();
    const std::string mounted = work.Path("disk");
    const Ext4Mount disk(mounted, 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    const std::string folder = IncludeTrailingDelimiter(mounted);
    for (const char* sub : {"out", "parts", "pieces"})
        std::filesystem::create_directory(ToPath(folder + sub));
    // A first run leaves earlier outputs under the names; the second writes other bytes.
    WriteInputs(folder, 1);
    ASSERT_EQ(RunCli(c.arguments(folder)).status, 0);
    WriteInputs(folder, 2);
    // Everything before the job is on the disk; what the job writes is what is tested.
    ASSERT_EQ(RunCommand({"sync"}).status, 0);

    const CliResult r = RunCli(c.arguments(folder));
    ASSERT_EQ(r.status, 0) << r.errorText;
    ExpectKeptThroughPowerCut(disk, folder, c.outputs, work.Path("after"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, CliPowerCutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevo::test
