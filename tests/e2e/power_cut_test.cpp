// The window's jobs from the command line on a small ext4 disk that loses its power the moment
// the program has ended: each job runs over the outputs of an earlier run of its own, the
// disk's image is copied as it stands and its journal replayed, and every output holds what
// the job wrote. Linux only; skipped where a loop device cannot be mounted.
#include "process_runner.h"

#include "ext4_mount.h"
#include "lof_fixtures.h"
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

using namespace std::chrono_literals;

namespace trevo::test {
namespace {

struct WindowPowerCutCase {
    const char* label;
    std::function<std::vector<std::string>(const std::string& disk)> arguments;
    std::vector<std::string> outputs; // below the disk's folder
};

void PrintTo(const WindowPowerCutCase& c, std::ostream* os) {
    *os << c.label;
}

// The inputs in their version v: a large file, a small one, and a set of both.
void WriteInputs(const std::string& disk, unsigned v) {
    WriteAll(disk + "a.bin", PatternBytes(3 << 20, v));
    WriteAll(disk + "b.txt", "a small file, version " + std::to_string(v));
    const LofSet set = BuildLofSet({Hashed("one.txt", "first " + std::to_string(v)),
                                    Hashed("big.bin", PatternBytes(2 << 20, v + 1))});
    WriteAll(disk + "set.lofi", set.index);
    WriteAll(disk + "set.lof", set.data);
}

const WindowPowerCutCase kCases[] = {
    {"Join",
     [](const std::string& disk) {
         return std::vector<std::string>{"join", disk + "a.bin", disk + "b.txt"};
     },
     {"a.bin.lof", "a.bin.lofi"}},
    {"Splitlof",
     [](const std::string& disk) {
         return std::vector<std::string>{"splitlof", disk + "set.lofi", disk + "out"};
     },
     {"out/[1]one.txt", "out/[2]big.bin"}},
    {"Splitfile",
     [](const std::string& disk) {
         return std::vector<std::string>{"splitfile", "3", disk + "a.bin", disk + "parts"};
     },
     {"parts/a.bin.001", "parts/a.bin.003"}},
};

class WindowPowerCutTest : public ::testing::TestWithParam<WindowPowerCutCase> {
  protected:
    void SetUp() override {
        program = work.Path("prog");
        std::filesystem::create_directories(work.Path("xdg"));
        MakeProgramFolder(program, DeliveredSettings());
    }
    ProcessResult Run(const std::vector<std::string>& args) {
        return RunProgram(program, args, 60s, {"XDG_DATA_HOME=" + work.Path("xdg")});
    }
    TempDir work;
    std::string program;
};

TEST_P(WindowPowerCutTest, KeepsWhatTheProgramSaidItWrote) {
    const WindowPowerCutCase& c = GetParam();
    const std::string mounted = work.Path("disk");
    const Ext4Mount disk(mounted, 64);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    const std::string folder = IncludeTrailingDelimiter(mounted);
    for (const char* sub : {"out", "parts"})
        std::filesystem::create_directory(ToPath(folder + sub));
    // A first run leaves earlier outputs under the names; the second writes other bytes.
    WriteInputs(folder, 1);
    ProcessResult r = Run(c.arguments(folder));
    ASSERT_EQ(r.status, 0) << r.errorText;
    WriteInputs(folder, 2);
    ASSERT_EQ(RunCommand({"sync"}).status, 0);

    r = Run(c.arguments(folder));
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.errorText;
    ExpectKeptThroughPowerCut(disk, folder, c.outputs, work.Path("after"));
}

INSTANTIATE_TEST_SUITE_P(Jobs, WindowPowerCutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevo::test
