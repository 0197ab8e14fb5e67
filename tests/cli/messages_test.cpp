// What trevo-cli says, where a plain reading of the text would mislead: counts in the
// singular, a check that could check nothing, damage that is no file, names a shell or the
// system treat in their own ways, digests as md5sum writes them, progress into a pipe.
#include "cli_process.h"
#include "lof_fixtures.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

struct MessageCase {
    const char* label;
    // Writes what the command works on into the folder and answers its arguments.
    std::function<std::vector<std::string>(const TempDir&)> prepare;
    int status;
    std::string output;    // a line standard output holds ("" for none to look for)
    std::string errorText; // a line standard error holds ("" for none to look for)
    std::string notInError{};
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return lines;
}

bool HasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : Lines(text))
        if (l == line)
            return true;
    return false;
}

class MessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTest, SaysWhatHappened) {
    const MessageCase& c = GetParam();
    TempDir dir;
    const CliResult r = RunCli(c.prepare(dir));
    std::string output = r.output, errorText = r.errorText;
    for (std::string* text : {&output, &errorText})
        for (std::size_t at = 0; (at = text->find(dir.Folder(), at)) != std::string::npos;)
            text->replace(at, dir.Folder().size(), "DIR/");
    EXPECT_EQ(r.status, c.status) << errorText;
    if (!c.output.empty()) {
        EXPECT_TRUE(HasLine(output, c.output)) << output;
    }
    if (!c.errorText.empty()) {
        EXPECT_TRUE(HasLine(errorText, c.errorText)) << errorText;
    }
    if (!c.notInError.empty()) {
        EXPECT_EQ(errorText.find(c.notInError), std::string::npos) << errorText;
    }
}

std::string SetOf(const TempDir& dir, const std::vector<FixtureEntry>& entries) {
    return WriteLofiSet(dir, "set.lofi", BuildLofSet(entries));
}

const MessageCase kMessageCases[] = {
    {"OneBytePartsAreOneByte",
     [](const TempDir& d) {
         return std::vector<std::string>{"split", "-b", "1", d.Write("f", "abc")};
     },
     0, "Cut DIR/f into 3 parts of up to 1 byte in DIR/: f.001 to f.003.", ""},
    {"SetWithoutHashesChecksNothing",
     [](const TempDir& d) {
         return std::vector<std::string>{"verify",
                                         SetOf(d, {Unhashed("a", "abc"), Unhashed("b", "de")})};
     },
     0, "2 entries: nothing could be checked (the set was joined without hashes).", ""},
    {"DamagedIndexIsNoFileOfTheCount",
     [](const TempDir& d) {
         LofSet set = BuildLofSet({Hashed("a", "abc"), Hashed("b", "de")});
         set.index.resize(set.index.size() - 3);
         return std::vector<std::string>{"verify", WriteLofiSet(d, "set.lofi", set)};
     },
     4, "", "trevo-cli: The index is damaged; the 1 files read passed the check.", "of 2 files"},
    {"LowerCaseDigestsAsMd5sumWritesThem",
     [](const TempDir& d) {
         return std::vector<std::string>{"list", "--lower", SetOf(d, {Hashed("a", "abc")})};
     },
     0, "     1               3  900150983cd24fb0d6963f7d28e17f72  a", ""},
    {"LowerCaseDigestsInJson",
     [](const TempDir& d) {
         return std::vector<std::string>{"list", "--lower", "--json",
                                         SetOf(d, {Hashed("a", "abc")})};
     },
     0,
     "  {\"number\": 1, \"name\": \"a\", \"size\": 3, \"md5\": "
     "\"900150983cd24fb0d6963f7d28e17f72\"}",
     ""},
    {"NameLikeAnOptionIsToldHowToGiveIt",
     [](const TempDir&) {
         return std::vector<std::string>{"list", "-x.lofx"};
     },
     2, "",
     "trevo-cli: '-x.lofx' was read as options; give a file whose name begins with '-' after "
     "'--' (trevo-cli list -- -x.lofx) or as ./-x.lofx"},
#ifndef _WIN32
    // Windows gives its own text for a name no folder can hold.
    {"NameTooLongForTheSystemSaysSo",
     [](const TempDir& d) {
         return std::vector<std::string>{"list", d.Folder() + std::string(300, 'x') + ".lofi"};
     },
     2, "", "trevo-cli: DIR/" + std::string(300, 'x') + ".lofi: File name too long"},
    {"NameTooLongToJoinSaysSo",
     [](const TempDir& d) {
         return std::vector<std::string>{"join", d.Folder() + std::string(300, 'y')};
     },
     2, "", "trevo-cli: DIR/" + std::string(300, 'y') + ": File name too long"},
#endif
    {"ProgressIntoAPipeEndsWithTheFinalLine",
     [](const TempDir& d) {
         return std::vector<std::string>{"split", "--progress", "-n", "2",
                                         d.Write("f", PatternBytes(5000))};
     },
     0, "", "Split done  100%  4.9 KiB of 4.9 KiB"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MessageTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A full disk during a LOFx join names the LOFx, not the index that is written beside it
// until it is appended.
TEST(LofxMessageTest, FullDiskNamesTheLofx) {
    TempDir dir;
    const std::string folder = dir.Path("disk");
    TmpfsMount disk(folder, "size=64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << disk.Error();
    const std::string input = folder + "/x";
    WriteAll(input, PatternBytes(50000));
    const CliResult r = RunCli({"join", "--lofx", input});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errorText, "trevo-cli: " + input + ".lofx: No space left on device\n");
    EXPECT_EQ(NamesIn(folder + "/"), std::vector<std::string>{"x"});
}

} // namespace
} // namespace trevo::test
