// The program asked to stop by a signal, as a session's end (SIGTERM) or Ctrl+C in its
// terminal (SIGINT) asks it: the window closes normally, the settings are written and the
// program ends with status 0; a job that runs is aborted first, leaving nothing unfinished
// behind. A signal the program was started with ignored stays ignored.
#include "process_runner.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace trevo::test {
namespace {

class TerminationSignal : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { program = dir.Path("prog"); }

    TempDir dir;
    std::string program;
};

TEST_P(TerminationSignal, ClosesTheWindowAndSavesTheSettings) {
    MakeProgramFolder(program, "[Settings]\nActiveTab=3\n");
    BackgroundProcess trevo({program + "/trevo"}, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(trevo.WaitUntilCatching(GetParam(), 20s)) << "the program never started";
    trevo.Signal(GetParam());
    const ProcessResult r = trevo.Wait(20s);
    ASSERT_TRUE(r.exited) << "the program did not end";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorText, "");
    // The close wrote every key back, the page shown among them.
    const std::string settings = ReadAll(program + "/Settings.ini");
    EXPECT_NE(settings.find("\nActiveTab=3\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\nGenerateLog=0\n"), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST(TerminationSignalDuringAJob, CtrlCAbortsTheJobAndLeavesNoUnfinishedOutput) {
    TempDir dir;
    const std::string program = dir.Path("prog");
    MakeProgramFolder(program, "[Settings]\nEnableHashing=-1\nGenerateLog=-1\n");
    // Enough bytes to hash for the signal to come while the job runs.
    const std::string big = dir.Path("big.bin");
    WriteAll(big, "");
    std::filesystem::resize_file(big, std::uintmax_t{1} << 30);
    BackgroundProcess trevo({program + "/trevo", "join", big},
                            {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(trevo.WaitUntilCatching(SIGINT, 20s)) << "the program never started";
    // The log's first line says the job has begun.
    for (int i = 0; i < 2000 && !std::filesystem::exists(dir.Path("big.bin.lof.log")); ++i)
        std::this_thread::sleep_for(10ms);
    trevo.Signal(SIGINT);
    const ProcessResult r = trevo.Wait(60s);
    ASSERT_TRUE(r.exited) << "the program did not end";
    EXPECT_EQ(r.status, 1) << "an aborted command-line job";
    EXPECT_FALSE(std::filesystem::exists(big + ".lof"));
    EXPECT_FALSE(std::filesystem::exists(big + ".lofi"));
    EXPECT_EQ(TemporariesIn(dir.Folder()), std::vector<std::string>{});
    const std::string log = ReadAll(dir.Path("big.bin.lof.log"));
    EXPECT_NE(log.find("] : Join aborted\r\n"), std::string::npos) << log;
}

// Whether some process has the file open, as /proc tells.
bool OpenByAProcess(const std::string& path) {
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        std::error_code fdError;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError))
            if (std::filesystem::read_symlink(fd.path(), fdError) == path)
                return true;
    }
    return false;
}

// Reading an index of 20 GiB takes many seconds: the signal is seen between its blocks, and
// the extraction ends as aborted without reading the rest.
TEST(TerminationSignalDuringAJob, SigtermWhileAHugeIndexIsReadAbortsTheExtraction) {
    TempDir dir;
    const std::string program = dir.Path("prog");
    MakeProgramFolder(program, "[Settings]\nEnableHashing=-1\nGenerateLog=-1\n");
    const std::string set = dir.Path("huge.lofi");
    WriteAll(set, "");
    std::filesystem::resize_file(set, std::uintmax_t{20} << 30);
    WriteAll(dir.Path("huge.lof"), "");
    const std::string out = dir.Path("out");
    std::filesystem::create_directory(out);
    BackgroundProcess trevo({program + "/trevo", "splitlof", set, out},
                            {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(trevo.WaitUntilCatching(SIGTERM, 20s)) << "the program never started";
    // The job has begun once the index is open.
    for (int i = 0; i < 2000 && !OpenByAProcess(set); ++i)
        std::this_thread::sleep_for(10ms);
    trevo.Signal(SIGTERM);
    const ProcessResult r = trevo.Wait(120s);
    ASSERT_TRUE(r.exited) << "the program did not end";
    EXPECT_EQ(r.status, 1) << "an aborted command-line job";
    // The reading was begun and never ended.
    const std::string log = ReadAll(out + "/Extraction.log");
    EXPECT_NE(log.find("] : Reading LOFi\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Ended reading"), std::string::npos) << log;
    EXPECT_NE(log.find("] : Split aborted\r\n"), std::string::npos) << log;
}

TEST(TerminationSignalIgnored, SigintIgnoredAtStartStaysIgnored) {
    TempDir dir;
    const std::string program = dir.Path("prog");
    MakeProgramFolder(program, "[Settings]\nActiveTab=3\n");
    // As a shell starts a background job.
    BackgroundProcess trevo({program + "/trevo"}, {"XDG_DATA_HOME=" + dir.Path("xdg")}, {},
                            {SIGINT});
    ASSERT_TRUE(trevo.WaitUntilCatching(SIGTERM, 20s)) << "the program never started";
    EXPECT_FALSE(trevo.Catches(SIGINT));
    trevo.Signal(SIGTERM);
    const ProcessResult r = trevo.Wait(20s);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0);
}

} // namespace
} // namespace trevo::test
