// The scripts that rebuild a split file without Trevo: names are quoted so that none can run
// a command (the sh script is run by sh here, with names that would, unquoted), the batch
// file's quoting and its line lengths, and the names a batch file cannot hold.
#include "split/rejoin_scripts.h"

#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "run_command.h"
#include "split/part_manifest.h"
#include "split/split_engine.h"
#include "split_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace trevo::test {
namespace {

TEST(ShellQuotedTest, OneWordWhateverTheBytes) {
    EXPECT_EQ(ShellQuoted("plain"), "'plain'");
    EXPECT_EQ(ShellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuoted("$(rm -rf x) `y` \"z\""), "'$(rm -rf x) `y` \"z\"'");
    EXPECT_EQ(ShellQuoted("a\nb"), "'a\nb'");
    EXPECT_EQ(ShellQuoted(""), "''");
}

TEST(PosixRejoinScriptTest, NamesTheFileOnceAndThePartsThroughIt) {
    const std::string script = PosixRejoinScript("it's $HOME.avi", 3);
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_NE(script.find("\nwhole='it'\\''s $HOME.avi'\n"), std::string::npos) << script;
    EXPECT_NE(script.find("cat -- \"$whole.001\" \"$whole.002\" \"$whole.003\" >>\"$temporary\"\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("md5sum -c -- \"$whole.md5\""), std::string::npos);
}

TEST(PosixRejoinScriptTest, ManyPartsTakeSeveralShortLines) {
    const std::string script = PosixRejoinScript("f", 1000);
    EXPECT_NE(script.find("\"$whole.999\" \"$whole.1000\""), std::string::npos);
    std::size_t cats = 0, from = 0;
    while ((from = script.find("\ncat -- ", from)) != std::string::npos) {
        ++cats;
        ++from;
    }
    EXPECT_GT(cats, 10u);
}

struct BatCase {
    const char* label;
    std::string name;
    bool written;
};

void PrintTo(const BatCase& c, std::ostream* os) {
    *os << c.label;
}

class WindowsRejoinScriptTest : public ::testing::TestWithParam<BatCase> {};

TEST_P(WindowsRejoinScriptTest, QuotesEveryNameOrWritesNothing) {
    const BatCase& c = GetParam();
    const std::string hash = Md5Of("whole");
    const auto bat = WindowsRejoinScript(c.name, 400, hash);
    ASSERT_EQ(bat.has_value(), c.written);
    if (!bat)
        return;
    // CR LF line ends only, and every line well within cmd.exe's 8191 characters.
    std::size_t from = 0;
    while (from < bat->size()) {
        const std::size_t end = bat->find('\n', from);
        ASSERT_NE(end, std::string::npos);
        ASSERT_GT(end, from);
        EXPECT_EQ((*bat)[end - 1], '\r');
        EXPECT_LT(end - from, 4000u);
        from = end + 1;
    }
    // The name stands only inside double quotes, with "%" doubled.
    std::string quoted;
    for (const char ch : c.name)
        quoted += ch == '%' ? std::string("%%") : std::string(1, ch);
    for (const std::string number : {".001", ".002", ".399", ".400"})
        EXPECT_NE(bat->find("\"" + quoted + number + "\""), std::string::npos) << number;
    EXPECT_NE(bat->find("certutil -hashfile \"" + quoted + "\" MD5"), std::string::npos);
    std::string lower = hash;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_NE(bat->find("/c:\"" + lower + "\""), std::string::npos);
    EXPECT_NE(bat->find("setlocal DisableDelayedExpansion"), std::string::npos);
    EXPECT_EQ(bat->find("\"" + c.name + ".401\""), std::string::npos);
}

// clang-format off
const BatCase kBatCases[] = {
    {"Plain",              "movie.avi",                    true},
    {"SpecialsOfCmd",      "a&b|c<d>e^f(g)h!i'j`k.bin",    true},
    {"Percent",            "100% %PATH% done",             true},
    {"NotAscii",           "ταινία.mkv",                   true},
    {"DoubleQuote",        "say \"hi\".txt",               false},
    {"LineFeed",           "two\nlines",                   false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Names, WindowsRejoinScriptTest, ::testing::ValuesIn(kBatCases),
                         [](const auto& info) { return std::string(info.param.label); });

#ifndef _WIN32
// The sh script rebuilds the file and checks it with the manifest, whatever the name holds;
// a name that would run a command unquoted runs none.
class PosixRejoinScriptRunTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PosixRejoinScriptRunTest, RebuildsAndChecksTheFile) {
    if (!ProgramExists("md5sum"))
        GTEST_SKIP() << "md5sum is not installed";
    const std::string name = GetParam();
    TempDir in, out;
    const std::string input = PatternBytes(300001, 7);
    const std::string path = in.Write(name, input);
    SplitIntoParts(path, out.Folder(), 5, true);
    const std::string script = PosixRejoinScriptPath(out.Folder(), name);
    WriteOutputFile(script, PosixRejoinScript(name, 5));

    // Run from another folder: the script finds its parts beside itself.
    const CommandResult run = RunCommand({"sh", "-c", "cd / && sh \"$1\"", "sh", script});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ReadAll(out.Path(name)) == input);
    std::vector<std::string> expected{
        name,          name + ".001", name + ".002",     name + ".003",
        name + ".004", name + ".005", name + ".join.sh", name + ".md5"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(out.Folder()), expected) << "a command ran, or a temporary stayed";

    // A part changed: md5sum says so and the script fails.
    WriteAll(out.Path(name + ".003"), PatternBytes(60001, 9));
    EXPECT_NE(RunCommand({"sh", script}).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Names, PosixRejoinScriptRunTest,
                         ::testing::Values("plain.bin", "with space and 'quote'.bin",
                                           "$(touch pwned) `touch pwned2` ; touch pwned3",
                                           "new\nline $HOME", "-starts-with-dash"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });
#endif

} // namespace
} // namespace trevo::test
