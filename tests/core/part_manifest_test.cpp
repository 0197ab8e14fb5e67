// The checksum list of a split: the lines md5sum writes and reads, names that md5sum
// escapes, the lines that are refused; and, where md5sum is installed, md5sum itself
// checking a list we wrote and our reader taking one md5sum wrote.
#include "split/part_manifest.h"

#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "run_command.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>

namespace trevo::test {
namespace {

const std::string kHashA = Md5Of("a");  // 0CC175B9C0F1B6A831C399E269772661
const std::string kHashB = Md5Of("bb"); // 21AD0BD836B90D08F4CF640B4C298E7C

TEST(PartManifestTest, LinesAreLowercaseDigestTwoSpacesAndName) {
    EXPECT_EQ(FormatManifest({{"movie.avi.001", kHashA}, {"movie.avi", kHashB}}),
              "0cc175b9c0f1b6a831c399e269772661  movie.avi.001\n"
              "21ad0bd836b90d08f4cf640b4c298e7c  movie.avi\n");
    EXPECT_EQ(PartManifestPath("/parts/", "movie.avi"), "/parts/movie.avi.md5");
}

struct NameCase {
    const char* label;
    std::string name;
    std::string line; // as md5sum writes it, for the hash of "a"
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class ManifestNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ManifestNameTest, WrittenAsMd5sumWritesItAndReadBack) {
    const NameCase& c = GetParam();
    const std::string text = FormatManifest({{c.name, kHashA}});
    EXPECT_EQ(text, c.line + "\n");
    const auto entries = ParseManifest(text);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().Name, c.name);
    EXPECT_EQ(entries->front().Hash, kHashA);
}

const std::string kA = "0cc175b9c0f1b6a831c399e269772661";

// clang-format off
const NameCase kNameCases[] = {
    {"Plain",            "a.txt.001",          kA + "  a.txt.001"},
    {"SpacesAndQuotes",  " it's \"x\" $y ",    kA + "   it's \"x\" $y "},
    {"LeadingStar",      "*x",                 kA + "  *x"},
    {"Backslash",        "c\\d",               "\\" + kA + "  c\\\\d"},
    {"LineFeed",         "a\nb",               "\\" + kA + "  a\\nb"},
    {"CarriageReturn",   "e\rf",               "\\" + kA + "  e\\rf"},
    {"NotUtf8",          "\xff\xfe.bin",       kA + "  \xff\xfe.bin"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, ManifestNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PartManifestTest, ReadsBinaryModeUppercaseDigestsAndCrLfSkippingEmptyLines) {
    const auto entries =
        ParseManifest("\r\n" + kA + " *a.001\r\n\n" + "21AD0BD836B90D08F4CF640B4C298E7C  a\r\n");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].Name, "a.001");
    EXPECT_EQ((*entries)[0].Hash, kHashA);
    EXPECT_EQ((*entries)[1].Name, "a");
    EXPECT_EQ((*entries)[1].Hash, kHashB);
}

TEST(PartManifestTest, LineOfAnotherShapeIsRefusedWithItsNumber) {
    const std::string good = kA + "  a.001\n";
    const std::pair<std::string, std::size_t> cases[] = {
        {good + "not a checksum line\n", 2},
        {good + "\n" + kA + " a.002\n", 3},               // one space only
        {kA.substr(0, 31) + "  a.001\n", 1},              // 31 digits
        {"0cc175b9c0f1b6a831c399e26977266g  a.001\n", 1}, // not hexadecimal
        {kA + "  \n", 1},                                 // no name
        {"\\" + kA + "  a\\tb\n", 1},                     // an escape md5sum never writes
        {"\\" + kA + "  a\\\n", 1},                       // a lone backslash at the end
        {"MD5 (a.001) = " + kA + "\n", 1},                // the BSD format
    };
    for (const auto& [text, line] : cases) {
        std::size_t bad = 0;
        EXPECT_FALSE(ParseManifest(text, &bad)) << text;
        EXPECT_EQ(bad, line) << text;
    }
    EXPECT_TRUE(ParseManifest(""));
}

#ifndef _WIN32
// The point of the format: md5sum checks our list, and we read md5sum's, names with a line
// feed and a backslash included.
TEST(PartManifestTest, Md5sumChecksOurListAndWeReadItsList) {
    if (!ProgramExists("md5sum"))
        GTEST_SKIP() << "md5sum is not installed";
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> files{{"plain.001", "one"},
                                                                 {"new\nline", "two"},
                                                                 {"back\\slash", "three"},
                                                                 {"quote's $x", "four"},
                                                                 {"cr\rhere", "five"}};
    std::vector<ManifestEntry> entries;
    for (const auto& [name, bytes] : files) {
        dir.Write(name, bytes);
        entries.push_back({name, Md5Of(bytes)});
    }
    WriteAll(dir.Path("list.md5"), FormatManifest(entries));
    const CommandResult check =
        RunCommand({"sh", "-c", "cd \"$1\" && md5sum -c --quiet list.md5", "sh", dir.Folder()});
    EXPECT_EQ(check.status, 0) << check.output;

    std::vector<std::string> arguments{"sh", "-c", "cd \"$1\" && shift && md5sum -- \"$@\"", "sh",
                                       dir.Folder()};
    for (const auto& file : files)
        arguments.push_back(file.first);
    const CommandResult made = RunCommand(arguments);
    ASSERT_EQ(made.status, 0);
    const auto read = ParseManifest(made.output + "\n");
    ASSERT_TRUE(read) << made.output;
    ASSERT_EQ(read->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*read)[i].Name, entries[i].Name);
        EXPECT_EQ((*read)[i].Hash, entries[i].Hash);
    }
}
#endif

} // namespace
} // namespace trevo::test
