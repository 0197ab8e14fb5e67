// trevo-cli join: the same bytes (and log) as the window's join of the same files, the
// outputs' names with -o, file lists from standard input and from a list file (5000 files),
// and the starts it refuses or the failures that end it, leaving nothing half written.
#include "cli_process.h"

#include "join/join_engine.h"
#include "lof_fixtures.h"
#include "log_lines.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <tuple>

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

// The files every join case starts from: names a shell would trip over, an empty file, a
// file larger than one copy block.
const std::vector<std::pair<std::string, std::string>> kFiles{
    {"first.txt", PatternBytes(3000, 1)},
    {"with space 'and' quote.bin", PatternBytes(1048576 + 5, 2)},
    {"ταινία.mkv", PatternBytes(10, 3)},
    {"empty", ""},
};

// Answers the paths in the order of kFiles, and that order matters: the join names its outputs
// after the first path, so first.txt has to stay in front for the first.txt.lof the tests look
// for.
std::vector<std::string> WriteFiles(const TempDir& dir) {
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : kFiles)
        paths.push_back(dir.Write(name, bytes));
    return paths;
}

// The log's messages with the folder a run used put as "DIR/", to compare two runs.
Names LogOf(const std::string& path, const std::string& folder) {
    Names messages = LogMessages(path);
    // Replaces every mention of the folder, not just the first, since the two runs work in
    // different folders and their logs can only be equal once no path tells them apart. Each
    // search starts again at the front of the message and stops when the folder is no longer
    // found.
    for (std::string& m : messages)
        for (std::size_t at; (at = m.find(folder)) != std::string::npos;)
            m.replace(at, folder.size(), "DIR/");
    return messages;
}

// The three flags are hashing, lofx and log, in that order. The binding in the test and the
// std::get calls in the name generator both rely on it.
class JoinCommandTest : public ::testing::TestWithParam<std::tuple<bool, bool, bool>> {};

// Joins identical files twice, once by running the program in one folder and once by calling
// JoinFiles in this process in another, then compares names, bytes, log and the summary line.
TEST_P(JoinCommandTest, WritesWhatTheWindowWrites) {
    const auto& [hashing, lofx, log] = GetParam();
    TempDir cli, window;
    std::vector<std::string> args{"join"};
    if (!hashing)
        args.push_back("--no-hash");
    if (lofx)
        args.push_back("--lofx");
    if (log)
        args.push_back("--log");
    for (const std::string& path : WriteFiles(cli))
        args.push_back(path);

    const CliResult r = RunCli(args);

    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(r.errorText, "");
    RecordingJobControl jc;
    JoinRequest request;
    request.Paths = WriteFiles(window);
    request.Hashing = hashing;
    request.MakeLOFx = lofx;
    request.WriteLog = log;
    ASSERT_EQ(JoinFiles(request, jc.JoinSlot()).Outcome, JobOutcome::Finished);

    // Comparing the names first lets the loop below look only at files the window's join wrote: an
    // output that one side lacks has already failed here.
    EXPECT_EQ(NamesIn(cli.Folder()), NamesIn(window.Folder()));
    for (const char* output : {"first.txt.lof", "first.txt.lofi", "first.txt.lofx"})
        if (FileExists(window.Path(output))) {
            // EXPECT_TRUE on the comparison, not EXPECT_EQ, so that a mismatch does not print more
            // than a mebibyte of binary data.
            EXPECT_TRUE(ReadAll(cli.Path(output)) == ReadAll(window.Path(output))) << output;
        }
    // The log is called first.txt.lof.log even when the output is a .lofx, so one name serves both
    // cases.
    if (log) {
        EXPECT_EQ(LogOf(cli.Path("first.txt.lof.log"), cli.Folder()),
                  LogOf(window.Path("first.txt.lof.log"), window.Folder()));
    }
    const std::string lof = cli.Path("first.txt.lof");
    // With hashing and lofx both off this reads "Joined 4 files into DIR/first.txt.lof and
    // DIR/first.txt.lofi (without hashes)."; the "i" added to the .lof path gives the .lofi path.
    EXPECT_EQ(r.output, "Joined 4 files into " +
                            (lofx ? cli.Path("first.txt.lofx") : lof + " and " + lof + "i") +
                            (hashing ? "." : " (without hashes).") + "\n");
}

// Two values for each of three flags make eight runs. The suffix must be unique for each: true,
// false, true becomes Hashed_LofLofi_Log.
INSTANTIATE_TEST_SUITE_P(Options, JoinCommandTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Hashed" : "NoHash") +
                                    (std::get<1>(info.param) ? "_Lofx" : "_LofLofi") +
                                    (std::get<2>(info.param) ? "_Log" : "");
                         });

// ---- -o names the outputs ----

struct OutputCase {
    // Used as the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* label;
    std::vector<std::string> options; // "OUT/" stands for the output folder
    // Listed in the order NamesIn answers, with the .lofi or .lofx last: the test takes the last
    // name as the file whose bytes it compares.
    Names written;                    // in the output folder
};

// GoogleTest finds this by its name and parameter type and prints the label, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinOutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(JoinOutputTest, OutputsTakeTheGivenName) {
    const OutputCase& c = GetParam();
    TempDir in, out;
    std::vector<std::string> args{"join", "--log"};
    for (std::string option : c.options) {
        // Only a leading "OUT/" is replaced: "OUT/set.lof" becomes the folder followed by
        // "set.lof", "OUT/" alone becomes the folder itself, and "--lofx" passes unchanged.
        if (option.rfind("OUT/", 0) == 0)
            option = out.Folder() + option.substr(4);
        args.push_back(option);
    }
    const Names inputs = WriteFiles(in);
    args.insert(args.end(), inputs.begin(), inputs.end());

    const CliResult r = RunCli(args);

    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(NamesIn(out.Folder()), c.written);
    // Has to come before the join below, which writes its window.* files into this same folder.
    EXPECT_EQ(NamesIn(in.Folder()).size(), kFiles.size()) << "nothing beside the first file";
    // The same bytes as without -o: the entries hold the files' own names.
    RecordingJobControl jc;
    JoinRequest request;
    request.Paths = inputs;
    // The expected names decide the format, so the comparison join makes a .lofx exactly when the
    // case expects one.
    request.MakeLOFx = c.written.back().ends_with(".lofx");
    request.OutputBase = in.Path("window");
    JoinFiles(request, jc.JoinSlot());
    const std::string produced = out.Path(c.written.back());
    EXPECT_TRUE(ReadAll(produced) ==
                ReadAll(in.Path(request.MakeLOFx ? "window.lofx" : "window.lofi")));
}

// clang-format off
const OutputCase kOutputCases[] = {
    {"Name",                 {"-o", "OUT/set"},                {"set.lof", "set.lof.log", "set.lofi"}},
    {"NameWithLofEnding",    {"-o", "OUT/set.lof"},            {"set.lof", "set.lof.log", "set.lofi"}},
    {"NameWithLofiEnding",   {"-o", "OUT/set.LOFI"},           {"set.lof", "set.lof.log", "set.lofi"}},
    {"LofxName",             {"--lofx", "-o", "OUT/my set.lofx"}, {"my set.lof.log", "my set.lofx"}},
    {"Folder",               {"--output", "OUT/"},             {"first.txt.lof", "first.txt.lof.log", "first.txt.lofi"}},
    {"FolderLofx",           {"--lofx", "-o", "OUT/."},        {"first.txt.lof.log", "first.txt.lofx"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, JoinOutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- File lists ----

class JoinListTest : public ::testing::TestWithParam<bool> {};

// 5000 files, more than a command line comfortably holds; names keep their bytes (spaces,
// a carriage return), empty lines are skipped. Windows names hold no carriage return, and
// lists made there end their lines with one: "\r\n" ends a line there.
TEST_P(JoinListTest, ListedFilesAreJoinedInListOrder) {
    const bool fromStandardInput = GetParam();
    TempDir in, out;
    // The folder must be there before the loop writes its first "files/" entry.
    std::filesystem::create_directory(ToPath(in.Path("files")));
    std::vector<FixtureEntry> expected;
    std::string list;
    for (int i = 0; i < 5000; ++i) {
        // The names count down from f4999 to f0, so a join that sorted its input would not give
        // the expected order.
        std::string name = "f" + std::to_string(4999 - i);
        if (i == 7)
            name = "  spaced name  ";
#ifdef _WIN32
        const std::string lineEnd = "\r\n";
#else
        if (i == 8)
            name = "carriage\r";
        const std::string lineEnd = "\n";
#endif
        // Sizes run from 0 to 96 and start over, so entries 0, 97, 194 and so on are empty files
        // in the middle of the list.
        const std::string bytes = PatternBytes(static_cast<std::size_t>(i % 97), unsigned(i));
        // Entries 0, 1000, 2000, 3000 and 4000 are followed by a second line end, which puts five
        // empty lines into the list that must not count as files.
        list += in.Write("files/" + name, bytes) + (i % 1000 == 0 ? lineEnd + lineEnd : lineEnd);
        expected.push_back(Unhashed(name, bytes));
    }
    CliRun run;
    run.arguments = {"join", "--no-hash", "-o", out.Path("all")};
    if (fromStandardInput) {
        run.arguments.push_back("-");
        run.input = list;
    } else {
        run.arguments.push_back("@" + in.Write("list.txt", list));
    }

    const CliResult r = RunCli(run);

    ASSERT_EQ(r.status, 0) << r.errorText;
    // The expected pair is built from the entries in list order, so a changed order, a trimmed
    // name or a lost empty file shows in the index.
    const LofSet set = BuildLofSet(expected);
    EXPECT_TRUE(ReadAll(out.Path("all.lofi")) == set.index);
    EXPECT_TRUE(ReadAll(out.Path("all.lof")) == set.data);
    EXPECT_EQ(r.output, "Joined 5000 files into " + out.Path("all.lof") + " and " +
                            out.Path("all.lofi") + " (without hashes).\n");
}

INSTANTIATE_TEST_SUITE_P(Lists, JoinListTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "StandardInput" : "ListFile");
});

// The parameterized suite above runs as Lists/JoinListTest, so this plain test can share its name.
TEST(JoinListTest, ListsAndPathsMixInTheirOrder) {
    TempDir dir;
    const std::string a = dir.Write("a", "1"), b = dir.Write("b", "22"), c = dir.Write("c", "333");
    CliRun run;
    // One path comes from the command line, one from standard input and one from a list file,
    // whose only line has no line end. The contents differ in length and digit, so only the order
    // a, b, c gives "122333".
    run.arguments = {"join", "--no-hash", "-o", dir.Path("set"), a, "-", "@" + dir.Write("l", c)};
    run.input = b + "\n";
    ASSERT_EQ(RunCli(run).status, 0);
    EXPECT_EQ(ReadAll(dir.Path("set.lof")), "122333");
}

// ---- Refused starts and failures ----

struct RefusalCase {
    const char* label;
    std::vector<std::string> args; // "DIR/" stands for the test folder, holding a.txt
    int status;
    // Empty where only the "trevo-cli: " in front is checked; a message ending in ": " leaves open
    // the reason that follows it.
    std::string message; // the start of standard error after "trevo-cli: "
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class JoinRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Lists the folder before and after the run: a refused join must leave the same names, print
// nothing to standard output and answer the expected status.
TEST_P(JoinRefusalTest, NothingIsWritten) {
    const RefusalCase& c = GetParam();
    TempDir dir;
    dir.Write("a.txt", "abc");
    // Joining a.txt would write this very name, which lets OutputIsAnInput give it as an input
    // too.
    dir.Write("a.txt.lofi", "an input of the same name as an output");
    dir.Write("empty.list", "\n\n");
    const Names before = NamesIn(dir.Folder());
    std::vector<std::string> args;
    for (std::string a : c.args) {
        // Looks anywhere in the argument, not just at its start, because list files are given as
        // "@DIR/empty.list".
        for (std::size_t at; (at = a.find("DIR/")) != std::string::npos;)
            a.replace(at, 4, dir.Folder());
        args.push_back(a);
    }
    std::string message = c.message;
    for (std::size_t at; (at = message.find("DIR/")) != std::string::npos;)
        message.replace(at, 4, dir.Folder());

    const CliResult r = RunCli(args);

    EXPECT_EQ(r.status, c.status) << r.errorText;
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and ignores what comes after.
    EXPECT_EQ(r.errorText.rfind("trevo-cli: " + message, 0), 0u) << r.errorText;
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(NamesIn(dir.Folder()), before);
}

// clang-format off
const RefusalCase kRefusalCases[] = {
    {"OutputIsAnInput", {"join", "DIR/a.txt", "DIR/a.txt.lofi"}, 2,
     "The output file DIR/a.txt.lofi is one of the files being read. Nothing was written."},
    {"EmptyList", {"join", "@DIR/empty.list"}, 2, "no files to join"},
    {"MissingListFile", {"join", "@DIR/none.list"}, 2, "DIR/none.list: "},
    {"StandardInputTwice", {"join", "-", "-"}, 2, "\"-\" (standard input) can be given only once"},
    {"LofxNameWithoutLofx", {"join", "-o", "DIR/x.lofx", "DIR/a.txt"}, 2,
     "-o names a .lofx, but --lofx is not given"},
    {"LofNameWithLofx", {"join", "--lofx", "-o", "DIR/x.lof", "DIR/a.txt"}, 2,
     "-o names a .lof, but --lofx makes a .lofx"},
    {"MissingFile", {"join", "--no-hash", "DIR/a.txt", "DIR/gone"}, 2, "DIR/gone: "},
    {"OutputFolderMissing", {"join", "--log", "-o", "DIR/x/set", "DIR/a.txt"}, 2, "the output folder DIR/x/ does not exist"},
    {"NoFiles", {"join"}, 2, ""},
    {"UnknownOption", {"join", "--fast", "DIR/a.txt"}, 2, ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, JoinRefusalTest, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevo::test
