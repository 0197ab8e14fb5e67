// trevo-cli as a Unix tool, as scripts use it: output that could not be written is no
// success, every damaged index ends with status 4 in every command that reads it, refusals
// end with 2 alike, names are shown the same way everywhere, and sizes take split(1)'s
// letters.
#include "cli_process.h"

#include "formats/lof_format.h"
#include "lof_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

std::string Trailer(std::int64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

#ifndef _WIN32
// A full disk under standard output, as /dev/full gives one.
TEST(WriteErrorTest, OutputThatCouldNotBeWrittenIsNoSuccess) {
    TempDir dir;
    const std::string a = dir.Write("a.txt", "abc");
    ASSERT_EQ(RunCli({"join", a}).status, 0);
    for (const Names& args : {Names{"list", a + ".lofi"}, Names{"list", "--json", a + ".lofi"},
                              Names{"verify", a + ".lofi"}, Names{"--help"}}) {
        CliRun run;
        run.arguments = args;
        run.outputFile = "/dev/full";
        const CliResult r = RunCli(run);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_NE(r.errorText.find("write error"), std::string::npos) << r.errorText;
    }
}
#endif

// Every way an index can be damaged, and every command that reads it: the same line, the
// same status.
struct DamageCase {
    const char* label;
    std::string set;   // "set.lofx" or "set.lofi"
    std::string index; // the LOFi, or the whole LOFx
    std::string data;  // the LOF of a LOFi
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<DamageCase> DamageCases() {
    const LofSet good = BuildLofSet({Hashed("a.txt", "abc")});
    const std::string lofx = good.data + good.index;
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    return {
        {"TrailerMinusOne", "set.lofx", lofx + Trailer(-1), ""},
        {"TrailerMostNegative", "set.lofx",
         lofx + Trailer(std::numeric_limits<std::int64_t>::min()), ""},
        {"TrailerPastTheStart", "set.lofx",
         lofx + Trailer(static_cast<std::int64_t>(lofx.size()) + 1), ""},
        {"ShorterThanATrailer", "set.lofx", "abc", ""},
        {"NegativeSize", "set.lofi",
         BuildLofSet(
             {Hashed("a.txt", "abc"), FixtureEntry("b", "", Md5Of("")).WithDeclaredSize(-1)})
             .index,
         "abc"},
        {"SizesPast64Bits", "set.lofi",
         BuildLofSet({FixtureEntry("a", "", Md5Of("")).WithDeclaredSize(most),
                      FixtureEntry("b", "", Md5Of("")).WithDeclaredSize(most)})
             .index,
         ""},
    };
}

class DamagedIndexCommand : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedIndexCommand, EndsWithStatus4SayingSo) {
    const DamageCase& c = GetParam();
    TempDir dir;
    const std::string set = dir.Write(c.set, c.index);
    if (c.set == "set.lofi")
        dir.Write("set.lof", c.data);
    for (const Names& args : {Names{"list", set}, Names{"list", "--json", set},
                              Names{"verify", set}, Names{"extract", set, "-C", dir.Folder()}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 4) << args[0] << ": " << r.errorText;
        EXPECT_NE(r.errorText.find("The index is damaged after entry"), std::string::npos)
            << args[0] << ": " << r.errorText;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedIndexCommand, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(RefusalStatusTest, AMissingInputIsRefusedWithStatus2ByEveryCommand) {
    TempDir dir;
    const std::string gone = dir.Path("gone");
    for (const Names& args : {Names{"join", gone}, Names{"list", gone + ".lofi"},
                              Names{"verify", gone + ".lofx"}, Names{"extract", gone + ".lofi"},
                              Names{"split", "-n", "2", gone}, Names{"rejoin", gone + ".001"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.errorText.find(gone), std::string::npos) << args[0] << ": " << r.errorText;
    }
    EXPECT_EQ(NamesIn(dir.Folder()), Names{});
}

TEST(RefusalStatusTest, CommandLinesThatMeanNothingSayWhy) {
    const CliResult unknown = RunCli({"frobnicate", "x"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.errorText.find("unknown command 'frobnicate'"), std::string::npos)
        << unknown.errorText;
    TempDir dir;
    const CliResult zero = RunCli({"split", "-n", "0", dir.Write("f", "abc")});
    EXPECT_EQ(zero.status, 2);
    EXPECT_NE(zero.errorText.find("0 is not a count of parts"), std::string::npos)
        << zero.errorText;
}

// Names show alike in every report: C1 controls (U+009B is a one-character CSI) and bytes that
// are no UTF-8 escaped, a name of spaces quoted.
TEST(NamesTest, AreShownAlikeInEveryReport) {
    TempDir dir;
    const std::string csi = "x\xC2\x9B"
                            "2Jy";
    const LofSet set =
        BuildLofSet({Hashed(csi, "abc"), Hashed("caf\xE9", "de"), Hashed("   ", "f")});
    const std::string path = dir.Write("set.lofi", set.index);
    dir.Write("set.lof", set.data);
    const CliResult list = RunCli({"list", path});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.output.find("x\\u009b2Jy"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("caf\\xe9"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("\"   \""), std::string::npos) << list.output;
    EXPECT_EQ(list.output.find("\xC2\x9B"), std::string::npos);
    const CliResult verify = RunCli({"verify", path});
    EXPECT_NE(verify.output.find("x\\u009b2Jy: OK"), std::string::npos) << verify.output;
    EXPECT_NE(verify.output.find("\"   \": OK"), std::string::npos) << verify.output;
    const std::string out = dir.Folder() + "out/";
    std::filesystem::create_directory(out);
    const CliResult extract = RunCli({"extract", path, "-C", out, "-v"});
    EXPECT_EQ(extract.status, 0) << extract.errorText;
    // The C1 control never reaches a file name; the report says what the file was named.
#ifdef _WIN32
    // Windows names hold no broken UTF-8 and lose spaces at their end.
    EXPECT_EQ(NamesIn(out), (Names{"[1]x_2Jy", "[2]caf_", "[3]___"}));
    EXPECT_NE(extract.errorText.find("written as [2]caf_"), std::string::npos) << extract.errorText;
#else
    EXPECT_EQ(NamesIn(out), (Names{"[1]x_2Jy", "[2]caf\xE9", "[3]   "}));
#endif
    EXPECT_NE(extract.errorText.find("written as [1]x_2Jy"), std::string::npos)
        << extract.errorText;
    EXPECT_NE(extract.output.find("x_2Jy [1 of 3] extracted."), std::string::npos)
        << extract.output;
#ifdef _WIN32
    EXPECT_NE(extract.output.find("caf_ [2 of 3] extracted."), std::string::npos);
    EXPECT_NE(extract.output.find("___ [3 of 3] extracted."), std::string::npos);
#else
    EXPECT_NE(extract.output.find("caf\\xe9 [2 of 3] extracted."), std::string::npos);
    EXPECT_NE(extract.output.find("\"   \" [3 of 3] extracted."), std::string::npos);
#endif
}

} // namespace
} // namespace trevo::test
