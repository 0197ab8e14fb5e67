// The command line's rules: the four command words, compared with their case, the tests
// each makes in order (existing file, kind of set, folder, a count made of digits), the
// arguments it hands on byte for byte, and what is ignored.
#include "app/command_line.h"

#include "temp_dir.h"

#include "platform/platform_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

namespace trevo::test {
namespace {

// The order must match the alternatives of Command, because KindOf casts the index straight to
// this type. An alternative inserted there needs an enumerator at the same position here.
enum class Kind { None, Join, SplitLof, SplitFile, LoadLofi, Refused };

Kind KindOf(const Command& command) {
    return static_cast<Kind>(command.index());
}

struct ParseCase {
    const char* label;
    std::vector<std::string> args; // after the program; "@" stands for the test folder
    Kind kind;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in place of the struct's
// raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

// Builds the files and folders that the "@" arguments refer to. GoogleTest constructs a new
// fixture for each test, so no test sees another's folder.
class CommandLineParse : public ::testing::TestWithParam<ParseCase> {
  protected:
    CommandLineParse() {
        dir.Write("a.txt", "abc");
        // The mixed-case extension must still count as a set, and the file is empty, so being
        // accepted cannot depend on its contents.
        dir.Write("set.LoFi", "");
        dir.Write("set.lofx", std::string(8, '\0'));
        std::filesystem::create_directory(ToPath(dir.Path("out")));
        // A folder named like a set, to show that the extension alone is not enough and the path
        // must be a file.
        std::filesystem::create_directory(ToPath(dir.Path("folder.lofi")));
    }
    // Puts a program path first, as in a real argument list, then expands the arguments. "@out/"
    // becomes the test folder followed by "out/"; no delimiter is inserted, so Folder() has to end
    // with one.
    std::vector<std::string> Args(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"/usr/bin/trevo"};
        for (std::string a : args) {
            // Searching backwards from position 0 can only match at the start, so an "@" further
            // in is left alone, and so is an empty argument.
            if (a.rfind("@", 0) == 0)
                a = dir.Folder() + a.substr(1);
            all.push_back(a);
        }
        return all;
    }
    TempDir dir;
};

// Checks only which form was chosen; the values each form carries are checked in
// HandsOnWhatEachFormNames.
TEST_P(CommandLineParse, ChoosesTheFormOrRefuses) {
    EXPECT_EQ(KindOf(ParseCommandLine(Args(GetParam().args))), GetParam().kind);
}

// clang-format off
const ParseCase kParseCases[] = {
    {"NoArguments",              {},                                     Kind::None},
    {"EmptyCommandWord",         {""},                                   Kind::None},
    {"JoinInCapitals",           {"JOIN", "@a.txt"},                     Kind::Refused},
    {"UnknownWord",              {"frobnicate"},                         Kind::Refused},
    {"JoinWithoutPaths",         {"join"},                               Kind::Refused},
    {"JoinOfMissingFilesRuns",   {"join", "@gone", "@out"},              Kind::Join},
    {"SplitlofMixedCase",        {"splitlof", "@set.LoFi", "@out"},      Kind::SplitLof},
    {"SplitlofLofx",             {"splitlof", "@set.lofx", "@out/"},     Kind::SplitLof},
    {"SplitlofNotASet",          {"splitlof", "@a.txt", "@out"},         Kind::Refused},
    {"SplitlofSetIsAFolder",     {"splitlof", "@folder.lofi", "@out"},   Kind::Refused},
    {"SplitlofMissingSet",       {"splitlof", "@gone.lofi", "@out"},     Kind::Refused},
    {"SplitlofNoFolder",         {"splitlof", "@set.lofx", "@gone"},     Kind::Refused},
    {"SplitlofFolderIsAFile",    {"splitlof", "@set.lofx", "@a.txt"},    Kind::Refused},
    {"SplitlofMissingArgs",      {"splitlof", "@set.lofx"},              Kind::Refused},
    {"Splitfile",                {"splitfile", "3", "@a.txt", "@out"},   Kind::SplitFile},
    {"SplitfileZero",            {"splitfile", "0", "@a.txt", "@out"},   Kind::SplitFile},
    {"SplitfileHuge",            {"splitfile", "99999999999", "@a.txt", "@out"}, Kind::SplitFile},
    {"SplitfileNotDigits",       {"splitfile", "3x", "@a.txt", "@out"},  Kind::Refused},
    {"SplitfileSigned",          {"splitfile", "+3", "@a.txt", "@out"},  Kind::Refused},
    {"SplitfileEmptyCount",      {"splitfile", "", "@a.txt", "@out"},    Kind::Refused},
    {"SplitfileMissingFile",     {"splitfile", "3", "@gone", "@out"},    Kind::Refused},
    {"SplitfileFileIsAFolder",   {"splitfile", "3", "@out", "@out"},     Kind::Refused},
    {"SplitfileNoFolder",        {"splitfile", "3", "@a.txt", "@gone"},  Kind::Refused},
    {"Loadlofi",                 {"loadlofi", "@set.lofx"},              Kind::LoadLofi},
    {"LoadlofiSurplusIgnored",   {"loadlofi", "@set.LoFi", "extra"},     Kind::LoadLofi},
    {"LoadlofiNotASet",          {"loadlofi", "@a.txt"},                 Kind::Refused},
    {"LoadlofiMissing",          {"loadlofi", "@gone.lofx"},             Kind::Refused},
    {"LoadlofiWithoutPath",      {"loadlofi"},                           Kind::Refused},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Forms, CommandLineParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A plain TEST_F on the parameterised fixture: it runs once and must not call GetParam. If a
// command line yields another form than expected, std::get throws and the test fails.
TEST_F(CommandLineParse, HandsOnWhatEachFormNames) {
    // Join takes its arguments without judging them: the option-like word stays a path, the
    // repeated file stays twice and in order, and the lone byte E9, which is not valid UTF-8,
    // arrives unconverted.
    const auto join = std::get<command::Join>(
        ParseCommandLine(Args({"join", "@a.txt", "-platform", "@a.txt", "caf\xE9"})));
    EXPECT_EQ(join.Paths, (std::vector<std::string>{dir.Path("a.txt"), "-platform",
                                                    dir.Path("a.txt"), "caf\xE9"}));

    const auto lof =
        std::get<command::SplitLof>(ParseCommandLine(Args({"splitlof", "@set.LoFi", "@out"})));
    EXPECT_EQ(lof.Container, dir.Path("set.LoFi"));
    EXPECT_EQ(lof.OutputFolder, dir.Path("out") + kPathDelimiter) << "a delimiter is added";

    const auto file = std::get<command::SplitFile>(
        ParseCommandLine(Args({"splitfile", "007", "@a.txt", "@out/"})));
    // Leading zeros are accepted and the digits are read as decimal, so "007" gives 7.
    EXPECT_EQ(file.Count, 7);
    EXPECT_EQ(file.File, dir.Path("a.txt"));
    EXPECT_EQ(file.OutputFolder, dir.Path("out/")) << "no second delimiter";

    // The first count is the largest 32-bit signed integer, the second is one more. All three
    // parse as SplitFile, but only the first fills Count; for the others it is empty and CountText
    // still holds the digits as typed.
    for (const char* count : {"2147483647", "2147483648", "99999999999"}) {
        const auto big = std::get<command::SplitFile>(
            ParseCommandLine(Args({"splitfile", count, "@a.txt", "@out"})));
        EXPECT_EQ(big.CountText, count);
        EXPECT_EQ(big.Count.has_value(), std::string(count) == "2147483647") << count;
    }
    // The message quotes the text as typed, which is why an oversized count has to keep its
    // digits.
    EXPECT_EQ(InvalidIntegerMessage("99999999999"), "\"99999999999\" is an invalid integer");

    // The surplus argument neither causes a refusal nor changes the container path.
    const auto load =
        std::get<command::LoadLofi>(ParseCommandLine(Args({"loadlofi", "@set.lofx", "extra"})));
    EXPECT_EQ(load.Container, dir.Path("set.lofx"));
}

} // namespace
} // namespace trevo::test
