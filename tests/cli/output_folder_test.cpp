// The folder an output goes into, as every command of trevo-cli checks it: a folder that
// is not there is refused by one rule with one message that names it, before anything is
// written; a list of files that is not there is a missing input.
#include "cli_process.h"
#include "lof_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trevo::test {
namespace {

struct FolderCase {
    const char* label;
    std::vector<std::string> args; // "DIR/" stands for the test's folder
    std::string message;           // standard error, after "trevo-cli: "
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.label;
}

std::string InDir(const std::string& text, const TempDir& dir) {
    std::string out = text;
    for (std::size_t at = 0; (at = out.find("DIR/", at)) != std::string::npos;) {
        out.replace(at, 4, dir.Folder());
        at += dir.Folder().size();
    }
    return out;
}

class OutputFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(OutputFolderTest, MissingFolderIsAWrongCommandLineThatNamesIt) {
    const FolderCase& c = GetParam();
    TempDir dir;
    dir.Write("a.txt", "abc");
    dir.Write("big.bin", PatternBytes(100));
    dir.Write("f.001", "0123456789");
    dir.Write("f.002", "abc");
    const LofSet set = BuildLofSet({Hashed("one.txt", "first")});
    WriteLofiSet(dir, "set.lofi", set);
    const std::vector<std::string> before = NamesIn(dir.Folder());
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(InDir(a, dir));
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errorText, "trevo-cli: " + InDir(c.message, dir) + "\n");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(NamesIn(dir.Folder()), before) << "nothing is written";
}

// clang-format off
const FolderCase kFolderCases[] = {
    {"JoinIntoAMissingFolder",    {"join", "-o", "DIR/none/x", "DIR/a.txt"},    "the output folder DIR/none/ does not exist"},
    {"JoinIntoAMissingFolderItself", {"join", "-o", "DIR/none/", "DIR/a.txt"},  "the output folder DIR/none/ does not exist"},
    {"RejoinIntoAMissingFolder",  {"rejoin", "-o", "DIR/none/", "DIR/f.001"},   "the output folder DIR/none/ does not exist"},
    {"RejoinAsAFileOfAMissingFolder", {"rejoin", "-o", "DIR/none/f", "DIR/f.001"}, "the output folder DIR/none/ does not exist"},
    {"ExtractIntoAMissingFolder", {"extract", "-C", "DIR/none", "DIR/set.lofi"}, "the output folder DIR/none does not exist"},
    {"SplitIntoAMissingFolder",   {"split", "-n", "2", "-C", "DIR/none", "DIR/big.bin"}, "the output folder DIR/none does not exist"},
    {"SplitIntoAFile",            {"split", "-n", "2", "-C", "DIR/a.txt", "DIR/big.bin"}, "DIR/a.txt is not a folder"},
    {"JoinFromAMissingList",      {"join", "@DIR/none.txt"},                     "DIR/none.txt: No such file or directory"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, OutputFolderTest, ::testing::ValuesIn(kFolderCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevo::test
