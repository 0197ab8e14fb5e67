// trevo-cli as a program: its help, version and usage errors, that it needs no Qt and no
// display, that Ctrl-C and SIGTERM abort a running job through the engine's abort path
// (nothing half written stays, status 130), the progress line and --quiet, and the manual
// page and completion it comes with.
#include "cli_process.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "run_command.h"
#include "temp_dir.h"
#include "text/version.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

using namespace std::chrono_literals;

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

// Runs the built trevo-cli as a child process and judges it by its exit status, its two output
// streams and the files it leaves. Most tests use RunCli, which returns once the program has
// ended; the signal test holds a CliProcess instead, so that it can act while the job runs. For
// the documents, NamesInHelp turns each --help text into lists of names, which are then looked up
// in the manual page, spelled by Roff, and in the completion script. Tests that write files do so
// in a temporary folder of their own.
TEST(CliProgramTest, VersionIsTheProjects) {
    const CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, std::string("trevo-cli ") + kProgramVersion + "\n");
}

class CliHelpTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CliHelpTest, EveryCommandHasHelpWithTheExitStatuses) {
    std::vector<std::string> args;
    // The empty parameter stands for the program without a command; passing it on would add an
    // empty argument instead of leaving --help alone.
    if (*GetParam())
        args.push_back(GetParam());
    args.push_back("--help");
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("Exit status:"), std::string::npos) << r.output;
    // The spaces around each number keep a short status from being found inside a longer one, such
    // as 1 in 130.
    for (const char* status : {"  0 ", "  1 ", "  2 ", "  4 ", "  130 "})
        EXPECT_NE(r.output.find(status), std::string::npos) << status;
    if (*GetParam()) {
        EXPECT_NE(r.output.find("--quiet"), std::string::npos);
        // The commands that write files may leave out the waits for the disk.
        const std::string command = GetParam();
        const bool writes = command != "list" && command != "verify";
        // Comparing the two truth values checks both directions: list fails if it offers
        // --no-sync, and split fails if it does not.
        EXPECT_EQ(r.output.find("--no-sync") != std::string::npos, writes) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CliHelpTest,
                         ::testing::Values("", "join", "list", "verify", "extract", "split",
                                           "rejoin"),
                         [](const auto& info) {
                             // The empty parameter needs a name of its own, since a test name
                             // cannot be empty.
                             return *info.param ? std::string(info.param) : std::string("Main");
                         });

TEST(CliProgramTest, WrongCommandLinesEndWithStatus2) {
    // In order: no command at all, an unknown command, a missing file name, an unknown option and
    // a count that is no number.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"frobnicate"},
                                                 {"list"},
                                                 {"join", "--bogus", "x"},
                                                 {"split", "-n", "many", "f"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args.front());
        // With a start of 0, rfind can match only at the very beginning, so this asks whether the
        // message starts with the program's name.
        EXPECT_EQ(r.errorText.rfind("trevo-cli: ", 0), 0u) << r.errorText;
        EXPECT_EQ(r.output, "");
    }
}

// The terminal program stands on the core alone.
TEST(CliProgramTest, LinksNoQtLibrary) {
    if (!ProgramExists("ldd"))
        GTEST_SKIP() << "ldd is not installed";
    const CommandResult ldd = RunCommand({"ldd", CliProgram()});
    ASSERT_EQ(ldd.status, 0);
    // Finding the C library shows that ldd really listed something; otherwise an empty output
    // would pass the check for Qt.
    EXPECT_NE(ldd.output.find("libc.so"), std::string::npos) << ldd.output;
    EXPECT_EQ(ldd.output.find("Qt"), std::string::npos) << ldd.output;
}

TEST(CliProgramTest, RunsWithoutADisplay) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    CliRun run;
    run.arguments = {"join", "--lofx", a};
    // On a desktop these variables would be inherited and could hide a need for a display, so the
    // child runs without them.
    run.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"};
    const CliResult r = RunCli(run);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(r.errorText, "");
    EXPECT_TRUE(FileExists(dir.Path("a.txt.lofx")));
}

// ---- Signals ----

class CliSignalTest : public ::testing::TestWithParam<int> {};

// A hashed join of a 1 GiB file (sparse: no disk needed) takes long enough to be stopped
// while it runs; the signal goes in once its log says the job has begun.
TEST_P(CliSignalTest, AbortsTheRunningJobAndLeavesNoTemporaries) {
    TempDir dir;
    const std::string big = dir.Path("big.bin");
    WriteAll(big, "");
    std::filesystem::resize_file(ToPath(big), std::uintmax_t{1} << 30);
    const std::string second = dir.Write("second.bin", "tail");
    CliRun run;
    run.arguments = {"join", "--log", big, second};
    CliProcess cli(run);
    // A signal that came before the program handles it would end the process by the system's
    // default action, and the checks for a normal exit with status 130 would fail.
    ASSERT_TRUE(cli.Child().WaitUntilCatching(GetParam(), 20s)) << "the program never started";
    // Waits at most 2000 times 10 ms, 20 seconds, for the log. If it does not appear, the signal
    // is sent all the same and the checks below decide.
    for (int i = 0; i < 2000 && !std::filesystem::exists(ToPath(big + ".lof.log")); ++i)
        std::this_thread::sleep_for(10ms);
    cli.Child().Signal(GetParam());

    const CliResult r = cli.Wait(120s);

    ASSERT_TRUE(r.exited) << "the program did not end by itself";
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.errorText,
              "trevo-cli: interrupted: the job was aborted and its unfinished outputs removed\n");
    EXPECT_EQ(TemporariesIn(dir.Folder()), Names{});
    // The exact listing shows that no joined file or index stays under its final name either;
    // beyond the inputs only the log remains, and it must record the abort.
    EXPECT_EQ(NamesIn(dir.Folder()), (Names{"big.bin", "big.bin.lof.log", "second.bin"}));
    const std::string log = ReadAll(big + ".lof.log");
    EXPECT_NE(log.find("] : Join aborted\r\n"), std::string::npos) << log;
}

#ifdef _WIN32
// Windows has no SIGTERM to send: Ctrl+C alone.
#define TREVO_TEST_SIGNALS SIGINT
#else
// Expands into separate arguments of Values below, so each signal becomes a test of its own.
#define TREVO_TEST_SIGNALS SIGINT, SIGTERM
#endif
INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest, ::testing::Values(TREVO_TEST_SIGNALS),
                         [](const auto& info) {
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// ---- Progress and --quiet ----

TEST(CliProgressTest, ProgressLinesGoToStandardErrorWhenAskedFor) {
    TempDir dir;
    const std::string big = dir.Write("big file.bin", PatternBytes(8 * 1048576));
    const CliResult quietByDefault = RunCli({"split", "-n", "2", big});
    EXPECT_EQ(quietByDefault.status, 0);
    EXPECT_EQ(quietByDefault.errorText, "") << "standard error is no terminal here";

    // The runs split the same file into the same names, so this one and the next also have to
    // write over earlier parts without failing.
    const CliResult shown = RunCli({"split", "--progress", "-n", "2", big});
    EXPECT_EQ(shown.status, 0);
    // The first line comes at once, with the part being written; the next ones at most
    // once a second.
    EXPECT_NE(shown.errorText.find("  big file.bin.001"), std::string::npos) << shown.errorText;
    EXPECT_EQ(shown.errorText.back(), '\n');
    EXPECT_EQ(shown.errorText.find('\r'), std::string::npos) << "plain lines, not redrawn";

    // Given both options, --quiet wins: even the progress lines that were asked for are left out.
    const CliResult quiet = RunCli({"split", "--quiet", "--progress", "-n", "2", big});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(quiet.errorText, "");
}

// ---- What comes with the program ----

// Join, extraction and split with their files past 260 characters, the length that Windows
// refuses to programs that do not declare themselves aware of long paths.
TEST(CliProgramTest, JobsWorkOnPathsOf300Characters) {
    TempDir dir;
    // File names are appended directly to what MakeDeepFolder returns, so that folder has to end
    // with its delimiter.
    const std::string deep = MakeDeepFolder(dir.Folder(), "a file.bin", 300);
    const std::string file = deep + "a file.bin";
    const std::string bytes = PatternBytes(5000);
    WriteAll(file, bytes);
    // Without -o the outputs take the first input's name and lie beside it; the extraction below
    // needs the .lofi written here.
    CliResult r = RunCli({"join", file});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(file + ".lof"), bytes);

    const std::string out = MakeDeepFolder(dir.Path("out"), "[1]a file.bin", 300);
    r = RunCli({"extract", file + ".lofi", "-C", out});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(out + "[1]a file.bin"), bytes);

    // The part names are one character longer than the extracted name the folder was made for: "a
    // file.bin.001" has 14, "[1]a file.bin" 13.
    r = RunCli({"split", "-n", "2", "-C", out, file});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(out + "a file.bin.001") + ReadAll(out + "a file.bin.002"), bytes);
}

TEST(CliProgramTest, ManualPageAndCompletionAreInTheBuildTree) {
#ifndef TREVO_CLI_DOCUMENTS
    // The skip returns from the test at run time, but the code after it is still compiled, so
    // TREVO_SHARE_DIR must be defined in such a build too.
    GTEST_SKIP() << "a cross-build makes no manual page or completion";
#endif
    const std::string share = TREVO_SHARE_DIR;
    const std::string manual = ReadAll(share + "/man/man1/trevo-cli.1");
    // The page has to begin with this title line. The closing quote is left out of the text, so
    // the line may go on after the version.
    EXPECT_EQ(manual.rfind(".TH TREVO\\-CLI 1 \"\" \"Trevo " + std::string(kProgramVersion), 0),
              0u);
    for (const char* command : {"join", "list", "verify", "extract", "split", "rejoin"})
        EXPECT_NE(manual.find(".B " + std::string(command) + "\n"), std::string::npos) << command;
    const std::string completion = ReadAll(share + "/bash-completion/completions/trevo-cli");
    EXPECT_NE(completion.find("complete -F _trevo_cli trevo-cli"), std::string::npos);
    if (ProgramExists("groff")) {
        // The path reaches the shell as $1, not as part of the script, so spaces in it do no harm.
        // The option -z suppresses the formatted page and 2>&1 adds the error stream, which leaves
        // only warnings in the output.
        const CommandResult check = RunCommand(
            {"sh", "-c", "groff -man -ww -z \"$1\" 2>&1", "sh", share + "/man/man1/trevo-cli.1"});
        EXPECT_EQ(check.status, 0);
        EXPECT_EQ(check.output, "") << "groff's warnings";
    }
    if (ProgramExists("bash")) {
        // With -n bash only parses the script, so this finds syntax errors without running
        // anything.
        EXPECT_EQ(
            RunCommand({"bash", "-n", share + "/bash-completion/completions/trevo-cli"}).status, 0);
    }
}

// The options a --help text lists ("-o,--output NAME   ..."): their names, and the names of
// the positionals.
struct HelpNames {
    std::vector<std::string> options;
    std::vector<std::string> positionals;
};

// Goes through the help line by line while into points to the list of the current section, or is
// null outside the two sections. A heading switches the list, and an empty or unindented line ends
// the section. Only lines indented by exactly two spaces name something; deeper ones continue a
// description and are passed over.
HelpNames NamesInHelp(const std::string& help) {
    HelpNames names;
    std::vector<std::string>* into = nullptr;
    std::size_t from = 0;
    while (from < help.size()) {
        std::size_t end = help.find('\n', from);
        // The last line may lack its newline; it then ends with the text, and from moves past the
        // end, which stops the loop.
        if (end == std::string::npos)
            end = help.size();
        const std::string line = help.substr(from, end - from);
        from = end + 1;
        if (line == "Options:")
            into = &names.options;
        else if (line == "Positionals:")
            into = &names.positionals;
        else if (line.empty() || line[0] != ' ')
            into = nullptr;
        else if (into && line.size() > 2 && line[2] != ' ') {
            // The names reach up to the first space. If there is none, the count is still larger
            // than the rest of the line, and substr takes all of it.
            std::string first = line.substr(2, line.find(' ', 2) - 2);
            // For "-o,--output", 11 characters long, the commas are taken at 2 and, as the end, at
            // 11: this yields "-o" and "--output", then at is 12 and the loop stops.
            for (std::size_t at = 0; at <= first.size();) {
                std::size_t comma = first.find(',', at);
                if (comma == std::string::npos)
                    comma = first.size();
                into->push_back(first.substr(at, comma - at));
                at = comma + 1;
            }
        }
    }
    return names;
}

// Spells a name as the manual page's source does, with each hyphen escaped: "--no-sync" becomes
// "\-\-no\-sync". Other characters pass unchanged.
std::string Roff(const std::string& text) {
    std::string out;
    for (const char c : text)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

// The manual page and the completion say what --help says: every option and positional of
// every command, the top-level --version, and the exit statuses.
TEST(CliProgramTest, ManualPageAndCompletionAgreeWithTheHelp) {
#ifndef TREVO_CLI_DOCUMENTS
    GTEST_SKIP() << "a cross-build makes no manual page or completion";
#endif
    const std::string share = TREVO_SHARE_DIR;
    const std::string manual = ReadAll(share + "/man/man1/trevo-cli.1");
    const std::string completion = ReadAll(share + "/bash-completion/completions/trevo-cli");
    for (const char* command : {"", "join", "list", "verify", "extract", "split", "rejoin"}) {
        std::vector<std::string> args;
        if (*command)
            args.push_back(command);
        args.push_back("--help");
        const CliResult help = RunCli(args);
        ASSERT_EQ(help.status, 0);
        const HelpNames names = NamesInHelp(help.output);
        EXPECT_FALSE(names.options.empty()) << command;
        // The command's part of the page: from its heading to the next.
        const std::string heading =
            std::string(".SS trevo\\-cli") + (*command ? " " + Roff(command) : "") + "\n";
        // The newline that ends the heading keeps the main program's section from matching that of
        // a command, whose heading goes on with a space and a name.
        const std::size_t start = manual.find(heading);
        ASSERT_NE(start, std::string::npos) << heading;
        // After the last such heading find returns npos; the length is then larger than what is
        // left, and the part runs to the end of the page.
        const std::size_t stop = manual.find(".SS ", start + heading.size());
        const std::string part = manual.substr(start, stop - start);
        std::string completed;
        if (*command) {
            // The completion's case branch for the command, matched with its exact indentation;
            // the spaces in front also keep "join" from matching inside "rejoin". The options are
            // the text between the quotes that follow.
            const std::string key = std::string("            ") + command + ") options=\"";
            const std::size_t at = completion.find(key);
            ASSERT_NE(at, std::string::npos) << command;
            completed = completion.substr(at + key.size(),
                                          completion.find('"', at + key.size()) - at - key.size());
        } else {
            const std::size_t at = completion.find("compgen -W \"$commands ");
            ASSERT_NE(at, std::string::npos);
            // The opening quote is at offset 11 of the text found, so the search for the closing
            // one starts at 12, just behind it.
            completed = completion.substr(at, completion.find('"', at + 12) - at);
        }
        for (const std::string& name : names.options) {
            EXPECT_NE(part.find(" " + Roff(name)), std::string::npos) << command << " " << name;
            // Spaces on both sides make this a comparison of whole words, also for the first and
            // last in the list: "-n" is not satisfied by "--no-sync".
            EXPECT_NE((" " + completed + " ").find(" " + name + " "), std::string::npos)
                << command << " " << name << " in: " << completed;
        }
        for (const std::string& name : names.positionals)
            EXPECT_NE(part.find(".I " + name + "\n"), std::string::npos) << command << " " << name;
        if (*command) {
            // Searched in the whole page, not in the command's part, because the synopsis stands
            // outside it.
            EXPECT_NE(manual.find("\\fBtrevo\\-cli " + Roff(command) + "\\fR"), std::string::npos)
                << command << " in the synopsis";
        }
    }
    // The statuses of the page's table are those of --help.
    const std::string exitPart = manual.substr(manual.find(".SH EXIT STATUS"));
    // The newline after the number makes the match exact, so the entry for 130 cannot stand in for
    // 1.
    for (const char* status : {"0", "1", "2", "3", "4", "130"})
        EXPECT_NE(exitPart.find(".TP\n.B " + std::string(status) + "\n"), std::string::npos)
            << status;
}

} // namespace
} // namespace trevo::test
