// trevo-cli split and rejoin: the window's parts for the same choice (by count, by size in
// its units, and the presets), the manifest md5sum -c accepts, the scripts that rebuild the
// file without Trevo (a name with spaces and a quote), what is refused, and rejoin's refusals,
// its check against the manifest, and its removal of checked parts.
#include "cli_process.h"

#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "run_command.h"
#include "split/split_engine.h"
#include "split_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

// Replaces each occurrence of what, scanning left to right. The refusal tables use it to turn
// "DIR/f.bin" into the temporary folder's path, so Folder() has to end in a separator. An empty
// what would match at every position and the loop would not end.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    // The search goes on behind the text just put in, so a replacement that itself contains what
    // is not replaced again without end.
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
    return text;
}

// ---- The window's parts ----

struct SplitCase {
    // Also the suffix of the test's name, so it holds letters and digits without spaces.
    const char* label;
    // Bytes in the file to split; PatternBytes makes that many.
    std::size_t size;
    std::vector<std::string> how; // the options that choose the parts
    SplitMode mode;               // the same choice made on the window's File page
    // The number of parts for IntoParts, the number of units for AfterSize.
    std::int32_t value;
    // Bytes in one unit, so a part holds up to value * unit: "2KiB" is 2 * 1024 = 2048. The
    // IntoParts rows leave it 0.
    std::int64_t unit;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; a failure then names the case by its label instead of dumping its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitCommandTest : public ::testing::TestWithParam<SplitCase> {};

// Runs the command and the engine on one input, into two folders, and compares names, bytes and
// log. The parts are also joined and held against the input, so a mistake that both sides share
// still fails.
TEST_P(SplitCommandTest, WritesTheWindowsPartsAndLog) {
    const SplitCase& c = GetParam();
    // The input has a folder of its own, so the two output listings hold nothing but what the
    // splits wrote.
    TempDir in, cli, window;
    const std::string bytes = PatternBytes(c.size, 4);
    const std::string input = in.Write("movie.avi", bytes);
    // The log is asked for here and by WriteLog below; with one of the two left out, the listings
    // would differ by Split.log.
    std::vector<std::string> args{"split", input, "-C", cli.Folder(), "--log"};
    args.insert(args.end(), c.how.begin(), c.how.end());

    const CliResult r = RunCli(args);

    ASSERT_EQ(r.status, 0) << r.errorText;
    SplitRequest request;
    request.InputPath = input;
    request.OutputFolder = window.Folder();
    request.WriteLog = true;
    request.Mode = c.mode;
    // Both fields take the case's number, and Mode decides which of them counts, so one table
    // serves both modes.
    request.PartsWanted = c.value;
    request.SizeValue = c.value;
    request.UnitBytes = c.unit;
    RecordingJobControl jc;
    // An assertion that stops the test: after an unfinished split there would be nothing sound to
    // compare with.
    ASSERT_EQ(SplitPlainFile(request, jc.SplitSlot()).Outcome, JobOutcome::Finished);

    const Names names = NamesIn(window.Folder());
    // The command writes the checksum list besides (the window never does).
    Names withManifest = names;
    withManifest.push_back("movie.avi.md5");
    // Names compares element by element, so the expected list has to be in the sorted order that
    // NamesIn gives.
    std::sort(withManifest.begin(), withManifest.end());
    EXPECT_EQ(NamesIn(cli.Folder()), withManifest);
    for (const std::string& name : names)
        if (name != "Split.log") {
            // The comparison is made inside EXPECT_TRUE so that a failure prints the part's name
            // and not megabytes of binary data, as EXPECT_EQ would.
            EXPECT_TRUE(ReadAll(cli.Path(name)) == ReadAll(window.Path(name))) << name;
        }
    std::string joined; // in number order
    // The digits in a part's number follow from the number of parts: three for 3 parts, four for
    // 1200. With the wrong width the loop below would find no file at all.
    const int width = PartNumberWidth(PlanSplit(request, c.size).PartCount);
    // Stops at the first number without a file, so a gap leaves joined too short and the
    // comparison after the loop fails.
    for (std::int64_t i = 1; FileExists(cli.Path(SplitPartName(input, i, width))); ++i)
        joined += ReadAll(cli.Path(SplitPartName(input, i, width)));
    EXPECT_TRUE(joined == bytes);
    // The messages name the folder written to, which differs between the two runs. The command's
    // folder is replaced by the window's before they are compared.
    Names log = LogMessages(cli.Path("Split.log"));
    for (std::string& line : log)
        line = Replaced(line, cli.Folder(), window.Folder());
    EXPECT_EQ(log, LogMessages(window.Path("Split.log")));
    const SplitLayout layout = PlanSplit(request, static_cast<std::int64_t>(c.size));
    // rfind with position 0 can match at the start alone, so this tests a prefix; the part names
    // after the folder are not compared. The singular forms are both reached: 5000 bytes into one
    // part gives "1 part", and 1200 bytes into 1200 parts gives parts of "1 byte".
    EXPECT_EQ(r.output.rfind("Cut " + input + " into " + std::to_string(layout.PartCount) +
                                 " part" + (layout.PartCount == 1 ? "" : "s") + " of up to " +
                                 std::to_string(layout.PartSize) +
                                 (layout.PartSize == 1 ? " byte in " : " bytes in ") + cli.Folder(),
                             0),
              0u)
        << r.output;
}

// KB and MB count in thousands, KiB and MiB in powers of 1024. The sizes in the table leave a
// shorter last part in many rows: 10000 bytes at 2KiB are four parts of 2048 and one of 1808, at
// 3KB three of 3000 and one of 1000, and 3 * kMiB + 1 at 1MiB ends in a part of a single byte.
constexpr std::int64_t kKB = 1000, kKiB = 1024, kMB = 1000000, kMiB = 1048576;

// clang-format off
const SplitCase kSplitCases[] = {
    {"IntoThree",          3000001, {"-n", "3"},        SplitMode::IntoParts, 3, 0},
    {"IntoOne",            5000,    {"--parts", "1"},   SplitMode::IntoParts, 1, 0},
    {"KiB",                10000,   {"-b", "2KiB"},     SplitMode::AfterSize, 2, kKiB},
    {"KB",                 10000,   {"-b", "3KB"},      SplitMode::AfterSize, 3, kKB},
    {"MBWithSpace",        3500000, {"-b", "1 MB"},     SplitMode::AfterSize, 1, kMB},
    {"MiBLowerCase",       3 * kMiB + 1, {"--bytes", "1mib"}, SplitMode::AfterSize, 1, kMiB},
    {"PlainBytes",         10000,   {"-b", "4096"},     SplitMode::AfterSize, 4096, 1},
    {"DecimalKB",          10000,   {"-b", "1.5KB"},    SplitMode::AfterSize, 1500, 1},
    // split(1)'s letters mean powers of 1024.
    {"SplitsK",            10000,   {"-b", "1k"},       SplitMode::AfterSize, 1, kKiB},
    {"SplitsM",            3 * kMiB + 1, {"-b", "1M"},  SplitMode::AfterSize, 1, kMiB},
    {"SplitsGLarger",      10000,   {"-b", "2G"},       SplitMode::AfterSize, 2048, kMiB},
    {"PartLargerThanFile", 10000,   {"-b", "700MB"},    SplitMode::AfterSize, 700, kMB},
    {"MoreThan999Parts",   1200,    {"-n", "1200"},     SplitMode::IntoParts, 1200, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Choices, SplitCommandTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Three bytes are enough for each preset: the file fits in one part, and the part size is read
// from the message instead of from a huge file.
TEST(SplitCommandTest, PresetsAreTheirSizes) {
    // The sizes are 64-bit because the first two exceed a signed 32-bit integer. 4294967295 is
    // 2^32 - 1, the largest file FAT32 can hold, and 734003200 is 700 * 1048576.
    const std::pair<const char*, std::int64_t> presets[] = {
        {"--fat32", 4294967295}, {"--dvd", 4700000000}, {"--cd", 734003200}};
    for (const auto& [preset, bytes] : presets) {
        TempDir dir;
        const std::string input = dir.Write("f", "abc");
        const CliResult r = RunCli({"split", preset, input});
        EXPECT_EQ(r.status, 0) << r.errorText;
        // The whole output is compared. Without -C the parts land beside the input, and the
        // checksum list is written although no option asked for it.
        EXPECT_EQ(r.output, "Cut " + input + " into 1 part of up to " + std::to_string(bytes) +
                                " bytes in " + dir.Folder() + ": f.001.\nWrote " +
                                dir.Path("f.md5") + ".\n")
            << preset;
        EXPECT_EQ(ReadAll(dir.Path("f.001")), "abc");
    }
}

// A row's size is picked so that the rule it names is the one broken: 200000 bytes could be cut
// into 100000 parts, so the limit on the count refuses it and not the size of the file. Likewise
// 100000 bytes at 1 byte each give one part more than the 99999 allowed.
struct SplitRefusalCase {
    const char* label;
    std::size_t size;
    std::vector<std::string> how;
    std::string message; // standard error after "trevo-cli: "; "" for CLI11's own
};

void PrintTo(const SplitRefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitRefusalTest : public ::testing::TestWithParam<SplitRefusalCase> {};

TEST_P(SplitRefusalTest, SaysWhyAndWritesNothing) {
    const SplitRefusalCase& c = GetParam();
    TempDir dir;
    const std::string input = dir.Write("f.bin", PatternBytes(c.size));
    std::vector<std::string> args{"split", input};
    args.insert(args.end(), c.how.begin(), c.how.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 2);
    // A prefix test, so a row may give just the start of its message. With an empty message it
    // still requires the "trevo-cli: " in front.
    EXPECT_EQ(r.errorText.rfind("trevo-cli: " + Replaced(c.message, "DIR/", dir.Folder()), 0), 0u)
        << r.errorText;
    // The input alone is left: no part, no checksum list and no temporary file.
    EXPECT_EQ(NamesIn(dir.Folder()), Names{"f.bin"});
}

// clang-format off
const SplitRefusalCase kSplitRefusalCases[] = {
    {"NoChoice",            100, {},                     "say how to split"},
    {"TwoChoices",          100, {"-n", "2", "-b", "10"}, ""},
    {"PresetAndCount",      100, {"--cd", "-n", "2"},    ""},
    {"ZeroParts",           100, {"-n", "0"},            "0 is not a count of parts: -n takes 1 to 99999"},
    {"TooManyParts",        200000, {"-n", "100000"},    "-n takes 1 to 99999 parts"},
    {"MorePartsThanBytes",  10,  {"-n", "11"},           "DIR/f.bin holds 10 bytes: it cannot be cut into 11 parts"},
    {"EmptyFile",           0,   {"-n", "2"},            "DIR/f.bin is empty: there is nothing to split"},
    {"ZeroSize",            100, {"-b", "0"},            "-b 0: a part must hold at least 1 byte"},
    {"NotWholeBytes",       100, {"-b", "0.0001KB"},     "-b 0.0001KB: not a whole number of bytes"},
    {"UnknownUnit",         100, {"-b", "10XB"},         "-b 10XB: the unit is none of B, KB, KiB, MB, MiB, GB, GiB, K, M, G, T"},
    {"NotANumber",          100, {"-b", "lots"},         "-b lots: not a size (a number of bytes, or a number and KB, KiB, MB, MiB, GB, GiB, or K, M, G, T)"},
    {"TooLarge",            100, {"-b", "99999999999GiB"}, "-b 99999999999GiB: too large"},
    {"SizeGivesTooManyParts", 100000, {"-b", "1"},       "parts of 1 bytes would cut DIR/f.bin into 100000 parts; at most 99999 are made"},
    {"FolderMissing",       100, {"-n", "2", "-C", "/nonexistent/folder"}, "the output folder /nonexistent/folder does not exist"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, SplitRefusalTest, ::testing::ValuesIn(kSplitRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SplitRefusalTest, MissingInputIsRefusedWithTheSystemsReason) {
    TempDir dir;
    const CliResult r = RunCli({"split", "-n", "2", dir.Path("gone")});
    EXPECT_EQ(r.status, 2);
    // The text after the path comes from the system and differs between platforms, so the
    // comparison ends at the colon.
    EXPECT_EQ(r.errorText.rfind("trevo-cli: " + dir.Path("gone") + ": ", 0), 0u) << r.errorText;
    EXPECT_EQ(NamesIn(dir.Folder()), Names{});
}

// ---- Manifest and scripts ----

TEST(SplitManifestTest, Md5sumChecksThePartsAndTheFile) {
    // The list is judged by the real md5sum, so a machine without it skips the test instead of
    // failing it.
    if (!ProgramExists("md5sum"))
        GTEST_SKIP() << "md5sum is not installed";
    TempDir dir;
    // Three whole MiB and 11 bytes: at 1MiB a part this makes four parts, the last of 11 bytes.
    const std::string bytes = PatternBytes(3 * 1048576 + 11, 6);
    const std::string input = dir.Write("data.bin", bytes);
    const CliResult r = RunCli({"split", "-b", "1MiB", "--manifest", input});
    ASSERT_EQ(r.status, 0) << r.errorText;
    // md5sum's lines: lowercase digests, two spaces, the name; every part, then the file.
    const auto line = [](const std::string& bytes, const std::string& name) {
        // Md5Of answers uppercase digits, as the listings show them, while md5sum writes
        // lowercase.
        std::string digest = Md5Of(bytes);
        std::transform(digest.begin(), digest.end(), digest.begin(), ::tolower);
        return digest + "  " + name + "\n";
    };
    // The expected list is built from slices of the input, not from the parts on disk, so a
    // wrongly cut part cannot agree with its own wrong digest. The last slice starts at 3 *
    // 1048576 = 3145728.
    EXPECT_EQ(ReadAll(dir.Path("data.bin.md5")),
              line(bytes.substr(0, 1048576), "data.bin.001") +
                  line(bytes.substr(1048576, 1048576), "data.bin.002") +
                  line(bytes.substr(2097152, 1048576), "data.bin.003") +
                  line(bytes.substr(3145728), "data.bin.004") + line(bytes, "data.bin"));
    // md5sum looks the names up relative to the current folder, hence the cd. The folder is passed
    // as $1, with the second "sh" taking the place of $0, so no character in its path is read as
    // shell code.
    const CommandResult check =
        RunCommand({"sh", "-c", "cd \"$1\" && md5sum -c data.bin.md5", "sh", dir.Folder()});
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(TemporariesIn(dir.Folder()), Names{});
}

// The scripts rebuild and check the file where the parts are, without Trevo, whatever the
// name holds.
TEST(SplitScriptsTest, ShScriptRebuildsAndChecksTheFile) {
    if (!ProgramExists("md5sum"))
        GTEST_SKIP() << "md5sum is not installed";
    TempDir in, out;
    // The apostrophe would end a single-quoted sh string, and $1 would be expanded inside double
    // quotes; a script that quotes the name carelessly breaks on one or the other.
    const std::string name = "my holiday's film $1.avi";
    const std::string bytes = PatternBytes(2500000, 8);
    const std::string input = in.Write(name, bytes);
    // 2500000 bytes at 1MB give two full parts and one of 500000 bytes, hence the three numbers
    // expected below.
    const CliResult r = RunCli({"split", "-b", "1MB", "--scripts", "-C", out.Folder(), input});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(NamesIn(out.Folder()), (Names{name + ".001", name + ".002", name + ".003",
                                            name + ".join.bat", name + ".join.sh", name + ".md5"}));
    // The batch file is checked by its text, not run. /b matters in it: when copy joins files
    // without it, it treats them as text and stops at a Ctrl+Z byte. Its lines must end in \r\n.
    const std::string bat = ReadAll(out.Path(name + ".join.bat"));
    EXPECT_NE(bat.find("copy /b /y \"" + name + ".001\" + \"" + name + ".002\" + \"" + name +
                       ".003\" \"%trevo_out%%trevo_temporary%\" >nul\r\n"),
              std::string::npos)
        << bat;

    const CommandResult run = RunCommand({"sh", out.Path(name + ".join.sh")});
    EXPECT_EQ(run.status, 0) << run.output;
    // The input lies in the other folder, so a file of this name here can come from the script
    // alone.
    EXPECT_TRUE(ReadAll(out.Path(name)) == bytes);
    EXPECT_NE(run.output.find(name + ": OK"), std::string::npos) << run.output;
}

// The sh script as a user runs it: the parts of three digits or of more, with FILE.md5 beside
// them or not; without the list it still rebuilds the file, and says that nothing was checked.
struct ShRunCase {
    const char* label;
    // Kept as text because it goes straight onto the command line.
    const char* parts; // -n
    bool withList;
    const char* said; // on standard output or error
};

void PrintTo(const ShRunCase& c, std::ostream* os) {
    *os << c.label;
}

class ShScriptRunTest : public ::testing::TestWithParam<ShRunCase> {};

TEST_P(ShScriptRunTest, RebuildsTheFileAndSaysWhatItChecked) {
    const ShRunCase& c = GetParam();
    if (!ProgramExists("md5sum") || !ProgramExists("sh"))
        GTEST_SKIP() << "sh and md5sum are needed";
    TempDir dir;
    // 24007 is divisible by neither 3 nor 1200, so the parts cannot all be the same size.
    const std::string bytes = PatternBytes(24007, 2);
    const std::string input = dir.Write("f.bin", bytes);
    const CliResult r = RunCli({"split", "-n", c.parts, "--scripts", input});
    ASSERT_EQ(r.status, 0) << r.errorText;
    // With the original still in place, the checks below could pass on it although the script
    // rebuilt nothing.
    std::filesystem::remove(ToPath(input));
    if (!c.withList)
        std::filesystem::remove(ToPath(dir.Path("f.bin.md5")));
    // The two streams are merged so that the expected words are found whichever one the script
    // writes them to.
    const CommandResult run =
        RunCommand({"sh", "-c", "sh \"$1\" 2>&1", "sh", dir.Path("f.bin.join.sh")});
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(FileExists(dir.Path("f.bin")));
    EXPECT_TRUE(ReadAll(dir.Path("f.bin")) == bytes);
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
}

// clang-format off
const ShRunCase kShRunCases[] = {
    {"ThreeDigitsChecked",     "3",    true,  "f.bin: OK"},
    {"ThreeDigitsWithoutList", "3",    false, "f.bin.md5 is not here: the parts and the rebuilt file are not checked."},
    {"FourDigitsChecked",      "1200", true,  "f.bin: OK"},
    {"FourDigitsWithoutList",  "1200", false, "f.bin.md5 is not here"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ShScriptRunTest, ::testing::ValuesIn(kShRunCases),
                         [](const auto& info) { return std::string(info.param.label); });

#ifndef _WIN32
// The sh script is written to be run: whoever may read it may run it, and it is no more open
// than the parts, which are no more open than the file split.
class ShScriptModeTest : public ::testing::TestWithParam<mode_t> {};

// Splits a file of the given mode and compares the modes of a part, the script and the list. The
// expectations start from the part's mode as found, so a strict umask on the machine does not fail
// the test.
TEST_P(ShScriptModeTest, IsExecutableWhereItIsReadable) {
    TempDir dir;
    const std::string input = dir.Write("f.bin", PatternBytes(5000, 1));
    ASSERT_EQ(::chmod(input.c_str(), GetParam()), 0);
    const CliResult r = RunCli({"split", "-n", "2", "--scripts", input});
    ASSERT_EQ(r.status, 0) << r.errorText;
    struct stat part {
    }, script{}, list{};
    ASSERT_EQ(::stat(dir.Path("f.bin.001").c_str(), &part), 0);
    ASSERT_EQ(::stat(dir.Path("f.bin.join.sh").c_str(), &script), 0);
    ASSERT_EQ(::stat(dir.Path("f.bin.md5").c_str(), &list), 0);
    // The mask drops the file type bits that st_mode also carries.
    const mode_t readable = part.st_mode & 0777;
    EXPECT_EQ(readable & 0111, 0u);
    // Shifting a read bit right by 2 gives the execute bit of the same class. For a part of mode
    // 0640, 0440 >> 2 is 0110, so the script has to be 0750; 0644 gives 0755 and 0600 gives 0700.
    EXPECT_EQ(script.st_mode & 0777, readable | ((readable & 0444) >> 2));
    EXPECT_EQ(list.st_mode & 0777, readable) << "only the script is to be run";
    // For group and others, the script may have read and execute just where the source has read. A
    // source of 0640 allows 0050, one of 0600 allows nothing; any bit beyond that remains after
    // the mask and fails.
    EXPECT_EQ(script.st_mode & 0077 & ~((GetParam() & 0044) | ((GetParam() & 0044) >> 2)), 0u)
        << "more open than the file split";
}

// The modes are octal literals; without the leading 0 they would be other permissions.
INSTANTIATE_TEST_SUITE_P(SourceModes, ShScriptModeTest, ::testing::Values(0644, 0640, 0600),
                         [](const auto& info) {
                             char name[16];
                             // Printed in octal as well, so that 0640 gives the test name Mode0640
                             // and not its decimal value.
                             std::snprintf(name, sizeof name, "Mode%04o",
                                           static_cast<unsigned>(info.param));
                             return std::string(name);
                         });
#endif

// ---- rejoin ----

// Splits a file with the command, with a manifest or without; answers the first part.
std::string SplitWithCli(const TempDir& dir, const std::string& name, const std::string& bytes,
                         const std::string& parts, bool manifest) {
    const std::string input = dir.Write(name, bytes);
    std::vector<std::string> args{"split", "-n", parts, input};
    if (!manifest)
        args.push_back("--no-manifest");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // answers a string.
    EXPECT_EQ(RunCli(args).status, 0);
    // The rejoin tests rebuild the file under this same name, so the original has to be gone
    // first.
    std::filesystem::remove(ToPath(input));
    // The width comes from the count asked for: "4" answers f.bin.001, "1200" answers many.0001.
    return dir.Path(SplitPartName(name, 1, PartNumberWidth(std::stoll(parts))));
}

struct RejoinCase {
    const char* label;
    bool manifest;
    std::vector<std::string> options; // "DIR/" stands for the parts' folder
    std::string output;               // where the file is expected, in the parts' folder
    // The listing of the parts' folder apart from sub, which the test adds itself. The rebuilt
    // file is therefore listed here when it is made beside the parts and left out when it goes
    // into sub.
    Names left;                       // what stays beside the file
};

void PrintTo(const RejoinCase& c, std::ostream* os) {
    *os << c.label;
}

class RejoinCommandTest : public ::testing::TestWithParam<RejoinCase> {};

// Splits, rejoins with the row's options, then compares the bytes, what is left in the folder, and
// whether the output says that a check was made.
TEST_P(RejoinCommandTest, RebuildsTheFile) {
    const RejoinCase& c = GetParam();
    TempDir dir;
    // Made for every row, also those that don't write into it, so that the expected listing can
    // add it without a condition.
    std::filesystem::create_directory(ToPath(dir.Path("sub")));
    const std::string bytes = PatternBytes(2000003, 3);
    const std::string first = SplitWithCli(dir, "f.bin", bytes, "4", c.manifest);
    std::vector<std::string> args{"rejoin", first};
    for (const std::string& option : c.options)
        args.push_back(Replaced(option, "DIR/", dir.Folder()));

    const CliResult r = RunCli(args);

    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_TRUE(ReadAll(dir.Path(c.output)) == bytes);
    Names left = c.left;
    left.push_back("sub");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(NamesIn(dir.Folder()), left);
    EXPECT_NE(r.output.find(c.manifest ? "checked against" : "no f.bin.md5 to check it against"),
              std::string::npos)
        << r.output;
}

// Has to stay above kRejoinCases: these objects are built at start-up in the order they are
// defined, and that table copies this list.
const Names kParts{"f.bin.001", "f.bin.002", "f.bin.003", "f.bin.004"};

// Takes the list by value, so kParts itself stays as it is. The order of the names added is of no
// matter, as the test sorts them.
Names With(Names names, const std::vector<std::string>& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

// clang-format off
const RejoinCase kRejoinCases[] = {
    {"BesideTheParts",        false, {},                            "f.bin",      With(kParts, {"f.bin"})},
    {"Checked",               true,  {"--keep"},                    "f.bin",      With(kParts, {"f.bin", "f.bin.md5"})},
    {"IntoAFile",             false, {"-o", "DIR/sub/whole"},       "sub/whole",  kParts},
    {"IntoAFolder",           true,  {"--output", "DIR/sub"},       "sub/f.bin",  With(kParts, {"f.bin.md5"})},
    // The checksum list goes with the parts it lists, once they have passed.
    {"CheckedPartsRemoved",   true,  {"--delete-parts"},            "f.bin",      {"f.bin"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RejoinCommandTest, ::testing::ValuesIn(kRejoinCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct RejoinRefusalCase {
    const char* label;
    // The position gives the number: {10, 10, -1, 10, 3} writes f.001, f.002, f.004 and f.005, and
    // the gap is f.003.
    std::vector<std::int64_t> sizes; // of the parts; -1 leaves that number out
    std::vector<std::string> options;
    std::string message; // standard error after "trevo-cli: "
    int status;          // 4 for parts that no split makes, 2 for a wrong command line
};

void PrintTo(const RejoinRefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class RejoinRefusalTest : public ::testing::TestWithParam<RejoinRefusalCase> {};

// The parts are written directly and not by a split, since no split would make these sizes.
TEST_P(RejoinRefusalTest, SaysWhichPartAndWritesNothing) {
    const RejoinRefusalCase& c = GetParam();
    TempDir dir;
    WriteParts(dir, "f", c.sizes);
    const Names before = NamesIn(dir.Folder());
    // The command is given f.001 in each case, so a row's first size must not be -1.
    std::vector<std::string> args{"rejoin", dir.Path("f.001")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, c.status);
    // A prefix test: the row whose message is empty checks the status and the program's name in
    // front.
    EXPECT_EQ(r.errorText.rfind("trevo-cli: " + Replaced(c.message, "DIR/", dir.Folder()), 0), 0u)
        << r.errorText;
    EXPECT_EQ(NamesIn(dir.Folder()), before);
}

// clang-format off
const RejoinRefusalCase kRejoinRefusalCases[] = {
    {"MissingPart",      {10, 10, -1, 10, 3}, {}, "Part f.003 is missing; the parts found go up to f.005.\n", 4},
    {"ShortMiddlePart",  {10, 7, 10, 3},      {}, "Part f.002 holds 7 bytes, fewer than the 10 bytes of f.001, and is not the last part.\n", 4},
    {"OversizedLastPart", {10, 10, 11},       {}, "The last part f.003 holds 11 bytes, more than the 10 bytes of f.001.\n", 4},
    {"DeleteWithoutManifest", {10, 3},        {"--delete-parts"},
     "The parts are removed only after the rebuilt file has passed its check against DIR/f.md5, and there is none.", 2},
    {"KeepAndDelete",    {10, 3},             {"--keep", "--delete-parts"}, "", 2},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, RejoinRefusalTest, ::testing::ValuesIn(kRejoinRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

// --delete-parts after a split with its scripts: once the rebuild has passed its check, the
// parts go with the checksum list and the scripts the split wrote for them; a script that
// reads otherwise is not the split's and stays.
struct DeleteExtrasCase {
    const char* label;
    const char* name;
    // Left empty when the files are to stay as the split wrote them; the test looks before it
    // calls, since calling an empty std::function throws.
    std::function<void(TempDir&, const std::string& name)> change; // after the split
    // Without the rebuilt file, which the test adds under the row's own name; an empty list thus
    // means that everything else was removed.
    Names left;                                                    // beside the rebuilt file
    std::string said;                                              // the note on standard output
};

void PrintTo(const DeleteExtrasCase& c, std::ostream* os) {
    *os << c.label;
}

class DeleteExtrasTest : public ::testing::TestWithParam<DeleteExtrasCase> {};

// Splits with scripts, lets the row change something, rejoins with --delete-parts, and compares
// both the files left and the note that names those removed.
TEST_P(DeleteExtrasTest, RemovesWhatTheSplitWroteForTheParts) {
    const DeleteExtrasCase& c = GetParam();
    TempDir dir;
    const std::string bytes = PatternBytes(6001, 4);
    const std::string input = dir.Write(c.name, bytes);
    const CliResult split = RunCli({"split", "-n", "3", "--scripts", input});
    ASSERT_EQ(split.status, 0) << split.errorText;
    // Removed so that the file found at the end is the one rejoin made.
    std::filesystem::remove(ToPath(input));
    if (c.change)
        c.change(dir, c.name);
    const CliResult r =
        RunCli({"rejoin", "--delete-parts", dir.Path(std::string(c.name) + ".001")});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_TRUE(ReadAll(dir.Path(c.name)) == bytes);
    Names left = c.left;
    left.push_back(c.name);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(NamesIn(dir.Folder()), left);
    // NAME in the expected note stands for the row's file name, so rows with different names can
    // share the same form.
    EXPECT_NE(r.output.find(Replaced(c.said, "NAME", c.name)), std::string::npos) << r.output;
}

// clang-format off
const DeleteExtrasCase kDeleteExtrasCases[] = {
    {"EverythingTheSplitWrote", "f.bin", {}, {}, "Removed NAME.md5, NAME.join.sh and NAME.join.bat."},
    {"AnEditedScriptStays", "f.bin",
     [](TempDir& dir, const std::string& name) {
         const std::string sh = dir.Path(name + ".join.sh");
         // One line more is enough to make the script differ from what the split wrote, so it has
         // to survive and be missing from the note.
         WriteAll(sh, ReadAll(sh) + "echo mine\n");
     },
     {"f.bin.join.sh"}, "Removed NAME.md5 and NAME.join.bat."},
#ifndef _WIN32
    // A name no batch file can quote (Windows allows no such file name): the split writes no
    // .bat, and says so.
    {"NoBatForTheName", "a\"b", {}, {}, "Removed NAME.md5 and NAME.join.sh."},
#endif
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, DeleteExtrasTest, ::testing::ValuesIn(kDeleteExtrasCases),
                         [](const auto& info) { return std::string(info.param.label); });

#ifndef _WIN32
// Windows allows no '"' in a file name, so there the case cannot arise.
TEST(SplitScriptsTest, ABatSkippedForItsNameIsSaidOnStandardError) {
    TempDir dir;
    const std::string input = dir.Write("a\"b", PatternBytes(100, 1));
    // With -q on purpose: the notice about the missing batch file has to appear even when the
    // command is told to be quiet, and the split still ends with 0.
    const CliResult r = RunCli({"split", "-q", "-n", "2", "--scripts", input});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_FALSE(PathExists(dir.Path("a\"b.join.bat")));
    EXPECT_NE(r.errorText.find(dir.Path("a\"b.join.bat") + " was not written"), std::string::npos)
        << r.errorText;
}
#endif

TEST(RejoinCheckTest, ChangedPartIsNamedAndNothingIsWritten) {
    TempDir dir;
    // 4000 bytes in 4 parts are 1000 bytes each, the size the replacement below has to keep. A
    // part of another size might be refused for its size before any checksum is compared.
    const std::string first = SplitWithCli(dir, "f.bin", PatternBytes(4000, 3), "4", true);
    WriteAll(dir.Path("f.bin.003"), PatternBytes(1000, 7)); // the same size, other bytes
    const Names before = NamesIn(dir.Folder());
    // --delete-parts is given so that the unchanged listing also shows that a failed check removes
    // no part.
    const CliResult r = RunCli({"rejoin", "--delete-parts", first});
    EXPECT_EQ(r.status, 4);
    // Five files are counted: the four parts and the rebuilt one. The changed part fails, and with
    // it the whole file that contains it.
    EXPECT_EQ(r.errorText, "trevo-cli: " + dir.Path("f.bin") +
                               " was not written: parts differ from " + dir.Path("f.bin.md5") +
                               ".\n"
                               "trevo-cli: 2 of 5 files failed the check: f.bin.003, f.bin.\n");
    EXPECT_EQ(NamesIn(dir.Folder()), before) << "no file, no temporary, every part kept";
}

TEST(RejoinTest, PartsNumberedFrom1000On) {
    TempDir dir;
    const std::string bytes = PatternBytes(1200, 5);
    // 1200 bytes in 1200 parts leave one byte in each, so a part read out of turn shows up as a
    // wrong byte in the result.
    const std::string first = SplitWithCli(dir, "many", bytes, "1200", true);
    // Every number has four digits, so that the names sort in number order.
    ASSERT_EQ(first, dir.Path("many.0001"));
    // 999 would fit in three digits but is padded like the rest; as many.999 it would sort after
    // many.1000.
    ASSERT_TRUE(FileExists(dir.Path("many.0999")));
    ASSERT_TRUE(FileExists(dir.Path("many.1200")));
    ASSERT_FALSE(PathExists(dir.Path("many.001")));
    const CliResult r = RunCli({"rejoin", first});
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_TRUE(ReadAll(dir.Path("many")) == bytes);
}

} // namespace
} // namespace trevo::test
