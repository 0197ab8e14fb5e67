// The window program at the edge of the file system, run as a process: a FIFO or a device
// in a join list is refused at once, a Settings.ini that is a link to something other than a
// regular file is neither waited on nor replaced, a log at a link writes nothing outside its
// folder, and a split names the parts of an earlier split that it leaves alone.
#include "process_runner.h"
#include "temp_dir.h"

#include "lof_fixtures.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace trevo::test {
namespace {

class FileBoundary : public ::testing::Test {
  protected:
    void SetUp() override {
        program = dir.Path("prog");
        data = dir.Path("data");
        fs::create_directories(data);
        fs::create_directories(dir.Path("xdg"));
        MakeProgramFolder(program, DeliveredSettings());
    }
    ProcessResult Run(const std::vector<std::string>& args, std::chrono::milliseconds limit = 20s) {
        return RunProgram(program, args, limit, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    }

    TempDir dir;
    std::string program, data;
};

TEST_F(FileBoundary, AFifoOrADeviceInTheJoinListIsRefusedAtOnce) {
    const std::string a = dir.Write("data/a.txt", "abc");
    const std::string pipe = data + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string zero = data + "/zero";
    fs::create_symlink("/dev/zero", zero);
    for (const std::string& special : {pipe, zero}) {
        const ProcessResult r = Run({"join", a, special});
        ASSERT_TRUE(r.exited) << "the join waited on " << special;
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errorText.find(special + " is not a regular file"), std::string::npos)
            << r.errorText;
    }
    EXPECT_FALSE(fs::exists(a + ".lof"));
    EXPECT_FALSE(fs::exists(a + ".lofi"));
}

// Some make Settings.ini a link to /dev/null to keep a program from saving; a FIFO stands in
// for the device here, which the program must neither wait on at the start nor replace.
TEST_F(FileBoundary, SettingsLinkedToSomethingThatIsNoRegularFileAreNeitherReadNorReplaced) {
    const std::string a = dir.Write("data/a.txt", "abc");
    const std::string settings = program + "/Settings.ini";
    fs::remove(settings);
    const std::string device = dir.Path("device");
    ASSERT_EQ(::mkfifo(device.c_str(), 0644), 0);
    fs::create_symlink(device, settings);
    const ProcessResult r = Run({"join", a});
    ASSERT_TRUE(r.exited) << "the start waited on the FIFO";
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_NE(r.errorText.find("not a regular file"), std::string::npos) << r.errorText;
    EXPECT_TRUE(fs::is_symlink(settings));
    EXPECT_TRUE(fs::is_fifo(device));
    EXPECT_TRUE(fs::exists(a + ".lof"));

    // A link to a device that never ends is not read until the memory runs out.
    fs::remove(settings);
    fs::create_symlink("/dev/zero", settings);
    const ProcessResult zero = Run({"join", a});
    ASSERT_TRUE(zero.exited);
    EXPECT_EQ(zero.status, 0) << zero.errorText;
    EXPECT_TRUE(fs::is_symlink(settings));
}

TEST_F(FileBoundary, ALogAtALinkWritesNothingOutsideItsFolder) {
    TempDir outside;
    const std::string victim = outside.Write("victim", "keep me");
    const auto set = BuildLofSet({Hashed("one.txt", "first")});
    WriteAll(data + "/set.lofi", set.index);
    WriteAll(data + "/set.lof", set.data);
    const std::string out = dir.Path("out");
    fs::create_directories(out);
    fs::create_symlink(victim, out + "/Extraction.log");
    WriteAll(program + "/Settings.ini", "[Settings]\nEnableHashing=-1\nGenerateLog=-1\n");
    const ProcessResult r = Run({"splitlof", data + "/set.lofi", out});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(victim), "keep me");
    EXPECT_FALSE(fs::is_symlink(out + "/Extraction.log"));
    EXPECT_NE(ReadAll(out + "/Extraction.log").find("Split done"), std::string::npos);
}

TEST_F(FileBoundary, ASplitKeepsAndNamesThePartsOfAnEarlierSplit) {
    const std::string x = dir.Write("data/x", PatternBytes(9000));
    const std::string out = dir.Path("out");
    fs::create_directories(out);
    WriteAll(out + "/x.004", "not from this split");
    const ProcessResult r = Run({"splitfile", "3", x, out});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_NE(
        r.errorText.find("Part x.004 of an earlier split remains and is not part of this one."),
        std::string::npos)
        << r.errorText;
    EXPECT_EQ(ReadAll(out + "/x.004"), "not from this split");
    EXPECT_EQ(ReadAll(out + "/x.001") + ReadAll(out + "/x.002") + ReadAll(out + "/x.003"),
              PatternBytes(9000));
}

// What scripts read from the program: a damaged set ends an extraction with status 4, the
// program answers --help and --version, and a message it could not write is no success.
TEST_F(FileBoundary, StatusesScriptsReadAgreeWithTrevoCli) {
    const auto set = BuildLofSet({Hashed("one.txt", "first")});
    WriteAll(data + "/damaged.lofx", set.data + set.index + std::string(8, '\xff'));
    const std::string out = dir.Path("out");
    fs::create_directories(out);
    const ProcessResult damaged = Run({"splitlof", data + "/damaged.lofx", out});
    ASSERT_TRUE(damaged.exited);
    EXPECT_EQ(damaged.status, 4) << damaged.errorText;
    EXPECT_NE(damaged.errorText.find("The index is damaged"), std::string::npos)
        << damaged.errorText;

    const std::string trevo = program + "/trevo";
    const CommandResult help = RunCommand({trevo, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("trevo splitfile N FILE FOLDER"), std::string::npos) << help.output;
    const CommandResult version = RunCommand({trevo, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("Trevo ", 0), 0u) << version.output;

    // A split whose note about an earlier part cannot reach standard error.
    const std::string x = dir.Write("data/x", PatternBytes(9000));
    WriteAll(out + "/x.004", "earlier");
    const CommandResult full = RunCommand(
        {"sh", "-c",
         "QT_QPA_PLATFORM=offscreen \"$1\" splitfile 3 \"$2\" \"$3\" 2>/dev/full; echo $?", "sh",
         trevo, x, out});
    EXPECT_EQ(full.output, "1");
}

} // namespace
} // namespace trevo::test
