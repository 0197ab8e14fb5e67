// The exit statuses of both programs against their one table: every status that a program
// gives in the table is produced by a real run of that program, and README lists the table
// row for row. (130, trevo-cli's interrupt, is produced by the interrupt tests of tests/cli,
// which signal a running job.)
#include "../cli/cli_process.h"
#include "process_runner.h"
#include "temp_dir.h"

#include "app/exit_status.h"
#include "lof_fixtures.h"
#include "run_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <utility>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace trevo::test {
namespace {

enum class Program { Trevo, TrevoCli };

struct Scene {
    TempDir dir;
    std::string program; // a copy of the program folder with the delivered settings
    std::string file;    // a small file
    std::string set;     // a LOFi with its LOF
    std::string damaged; // a LOFi whose LOF is missing
    std::string out;     // an empty folder
};

struct StatusCase {
    const char* label;
    Program program;
    int status;
    // Runs the program in the scene; answers its exit status and standard error.
    std::function<std::pair<int, std::string>(Scene&)> run;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.label;
}

std::pair<int, std::string> Trevo(Scene& s, const std::vector<std::string>& args,
                                  const std::string& settings = DeliveredSettings()) {
    const std::string folder = s.dir.Path(settings.empty() ? "bare" : "prog");
    if (!fs::exists(folder))
        MakeProgramFolder(folder, settings);
    const ProcessResult r = RunProgram(folder, args, 30s, {"XDG_DATA_HOME=" + s.dir.Path("xdg")});
    return {r.exited ? r.status : -1, r.errorText};
}

std::pair<int, std::string> Cli(const std::vector<std::string>& args,
                                const std::string& outputFile = {}) {
    CliRun run;
    run.arguments = args;
    run.outputFile = outputFile;
    const CliResult r = RunCli(run);
    return {r.exited ? r.status : -1, r.errorText};
}

const StatusCase kStatusCases[] = {
    {"TrevoJoinDone", Program::Trevo, kExitDone,
     [](Scene& s) {
         return Trevo(s, {"join", s.file});
     }},
    {"TrevoMessageUnwritten", Program::Trevo, kExitFailed,
     [](Scene& s) {
         Trevo(s, {"--version"}); // makes the program folder
         const CommandResult r = RunCommand(
             {"sh", "-c", "\"$0\" --version >/dev/full 2>/dev/null", s.dir.Path("prog/trevo")});
         return std::pair<int, std::string>{r.status, ""};
     }},
    {"TrevoWrongCount", Program::Trevo, kExitUsage,
     [](Scene& s) {
         return Trevo(s, {"splitfile", "abc", s.file, s.out});
     }},
    {"TrevoMissingOutputFolder", Program::Trevo, kExitUsage,
     [](Scene& s) {
         return Trevo(s, {"splitlof", s.set, s.out + "/none"});
     }},
    {"TrevoWithoutSettings", Program::Trevo, kExitNoSettings,
     [](Scene& s) {
         return Trevo(s, {"join", s.file}, "");
     }},
    {"TrevoSetWithoutItsData", Program::Trevo, kExitCheckFailed,
     [](Scene& s) {
         return Trevo(s, {"splitlof", s.damaged, s.out});
     }},
    {"CliJoinDone", Program::TrevoCli, kExitDone,
     [](Scene& s) {
         return Cli({"join", s.file});
     }},
    {"CliListingUnwritten", Program::TrevoCli, kExitFailed,
     [](Scene& s) {
         return Cli({"list", s.set}, "/dev/full");
     }},
    {"CliUnknownCommand", Program::TrevoCli, kExitUsage,
     [](Scene& s) {
         return Cli({"frobnicate", s.file});
     }},
    {"CliMissingOutputFolder", Program::TrevoCli, kExitUsage,
     [](Scene& s) {
         return Cli({"extract", "-C", s.out + "/none", s.set});
     }},
    {"CliSetWithoutItsData", Program::TrevoCli, kExitCheckFailed,
     [](Scene& s) {
         return Cli({"verify", s.damaged});
     }},
    {"CliMissingPart", Program::TrevoCli, kExitCheckFailed,
     [](Scene& s) {
         WriteAll(s.dir.Path("p.001"), "0123456789");
         WriteAll(s.dir.Path("p.003"), "abc");
         return Cli({"rejoin", s.dir.Path("p.001")});
     }},
};

class ExitStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatusTest, ProgramEndsWithTheTablesStatus) {
    const StatusCase& c = GetParam();
    Scene s;
    s.file = s.dir.Write("a.txt", "abc");
    const LofSet set = BuildLofSet({Hashed("one.txt", "first")});
    s.set = WriteLofiSet(s.dir, "set.lofi", set);
    s.damaged = s.dir.Write("lost.lofi", set.index);
    s.out = s.dir.Path("out");
    fs::create_directories(s.out);
    // The table gives this status for this program.
    bool listed = false;
    for (const ExitStatusRow& row : kExitStatusTable)
        if (row.Status == c.status)
            listed = c.program == Program::Trevo ? row.Trevo : row.TrevoCli;
    EXPECT_TRUE(listed) << c.status;
    const auto [status, errorText] = c.run(s);
    EXPECT_EQ(status, c.status) << errorText;
}

INSTANTIATE_TEST_SUITE_P(Table, ExitStatusTest, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.label); });

// README states the table once, for both programs: one line a status, its meaning and the
// programs that give it, as the --help texts and the manual pages have them.
TEST(ExitStatusTableTest, ReadmeListsEveryRow) {
    const std::string readme = ReadAll(std::string(TREVO_SOURCE_DIR) + "/README.md");
    for (const ExitStatusRow& row : kExitStatusTable) {
        const std::string programs = row.Trevo && row.TrevoCli ? "both"
                                     : row.Trevo               ? "trevo"
                                                               : "trevo-cli";
        const std::string line =
            "| " + std::to_string(row.Status) + " | " + row.Meaning + " | " + programs + " |\n";
        EXPECT_NE(readme.find(line), std::string::npos) << line;
    }
}

// Every status of a program is reached by a row above, but the interrupt.
TEST(ExitStatusTableTest, EveryStatusOfEachProgramHasARun) {
    for (const ExitStatusRow& row : kExitStatusTable) {
        for (const Program program : {Program::Trevo, Program::TrevoCli}) {
            const bool gives = program == Program::Trevo ? row.Trevo : row.TrevoCli;
            if (!gives || row.Status == kExitInterrupted)
                continue;
            bool run = false;
            for (const StatusCase& c : kStatusCases)
                run = run || (c.program == program && c.status == row.Status);
            EXPECT_TRUE(run) << row.Status << (program == Program::Trevo ? " trevo" : " trevo-cli");
        }
    }
}

} // namespace
} // namespace trevo::test
