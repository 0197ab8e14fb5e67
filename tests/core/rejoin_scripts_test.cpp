// The scripts that rebuild a split file without Trevo: names are quoted so that none can run
// a command (the sh script is run by sh here, with names that would, unquoted), the batch
// file's quoting and its line lengths, and the names a batch file cannot hold.
#include "split/rejoin_scripts.h"

#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "run_command.h"
#include "split/part_manifest.h"
#include "split/split_engine.h"
#include "split_fixtures.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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
    EXPECT_NE(script.find("cp -- \"$whole.001\" \"$temporary\"\n"
                          "cat -- \"$whole.002\" \"$whole.003\" >>\"$temporary\"\n"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("done <\"$whole.md5\"\n"), std::string::npos) << script;
    // The rebuild takes the name last, once it has passed the check.
    const std::string last = "\nmv -f -- \"$temporary\" \"$whole\"\n";
    EXPECT_EQ(script.compare(script.size() - last.size(), last.size(), last), 0) << script;
}

TEST(PosixRejoinScriptTest, ManyPartsTakeSeveralShortLines) {
    const std::string script = PosixRejoinScript("f", 1000);
    EXPECT_NE(script.find("cp -- \"$whole.0001\" "), std::string::npos);
    EXPECT_NE(script.find("\"$whole.0999\" \"$whole.1000\""), std::string::npos);
    EXPECT_EQ(script.find("\"$whole.001\""), std::string::npos);
    std::size_t cats = 0, from = 0;
    while ((from = script.find("\ncat -- ", from)) != std::string::npos) {
        ++cats;
        ++from;
    }
    EXPECT_GT(cats, 10u);
}

// The batch file names the same parts as the split: three digits up to 999 parts, the width
// of the last number beyond.
TEST(WindowsRejoinScriptPartsTest, NamesThePartsAsTheSplitDoes) {
    const struct {
        std::int64_t parts;
        const char* first;
        const char* last;
        const char* never;
    } cases[] = {
        {999, "\"f.001\"", "\"f.999\"", "\"f.0001\""},
        {1000, "\"f.0001\"", "\"f.1000\"", "\"f.001\""},
        {12000, "\"f.00001\"", "\"f.12000\"", "\"f.0001\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parts);
        const auto bat = WindowsRejoinScript("f", c.parts, Md5Of("whole"));
        ASSERT_TRUE(bat);
        EXPECT_NE(bat->find(std::string("copy /b /y ") + c.first), std::string::npos);
        EXPECT_NE(bat->find(std::string("+ ") + c.last), std::string::npos);
        EXPECT_EQ(bat->find(c.never), std::string::npos);
    }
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
    // The rebuild takes the name only by the move after the digest matched.
    const std::size_t check = bat->find("if not defined trevo_match goto badhash\r\n");
    const std::size_t move = bat->find(" \"%trevo_out%" + quoted + "\" >nul");
    ASSERT_NE(check, std::string::npos);
    ASSERT_NE(move, std::string::npos);
    EXPECT_LT(check, move);
    EXPECT_EQ(bat->find("\"" + quoted + "\" >nul"), std::string::npos);
    std::string lower = hash;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    EXPECT_NE(bat->find("\"%%h\"==\"" + lower + "\""), std::string::npos);
    EXPECT_NE(bat->find("setlocal EnableExtensions DisableDelayedExpansion\r\n"),
              std::string::npos);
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

    // A part changed: md5sum says so, the script fails, and the file rebuilt before stays
    // as it was.
    WriteAll(out.Path(name + ".003"), PatternBytes(60001, 9));
    EXPECT_EQ(RunCommand({"sh", script}).status, 1);
    EXPECT_TRUE(ReadAll(out.Path(name)) == input);
    EXPECT_EQ(NamesIn(out.Folder()), expected) << "a temporary stayed";
}

INSTANTIATE_TEST_SUITE_P(Names, PosixRejoinScriptRunTest,
                         ::testing::Values("plain.bin", "with space and 'quote'.bin",
                                           "$(touch pwned) `touch pwned2` ; touch pwned3",
                                           "new\nline $HOME", "-starts-with-dash"),
                         [](const auto& info) { return "Name" + std::to_string(info.index); });

// A rebuild that fails its check never takes the file's name: whatever had the name (the
// original beside its parts, or nothing) stays as it was, and the script says so.
enum class BadRebuild { DamagedPart, MissingPart, WrongDigestListed };

struct BadRebuildCase {
    const char* label;
    BadRebuild fault;
    bool originalThere;
    bool checked; // the rebuild got as far as the check (a missing part stops it before)
};

void PrintTo(const BadRebuildCase& c, std::ostream* os) {
    *os << c.label;
}

class PosixRejoinScriptCheckTest : public ::testing::TestWithParam<BadRebuildCase> {};

TEST_P(PosixRejoinScriptCheckTest, FailedCheckLeavesTheNameAlone) {
    if (!ProgramExists("md5sum"))
        GTEST_SKIP() << "md5sum is not installed";
    const BadRebuildCase& c = GetParam();
    const std::string name = "film.avi";
    TempDir dir;
    const std::string input = PatternBytes(300001, 3);
    const std::string path = dir.Write(name, input);
    SplitIntoParts(path, dir.Folder(), 4, true);
    const std::string script = PosixRejoinScriptPath(dir.Folder(), name);
    WriteOutputFile(script, PosixRejoinScript(name, 4));
    if (!c.originalThere)
        std::filesystem::remove(ToPath(path));
    const std::string manifest = dir.Path(name + ".md5");
    switch (c.fault) {
    case BadRebuild::DamagedPart: {
        std::string part = ReadAll(dir.Path(name + ".002"));
        part[1000] ^= 0x20;
        WriteAll(dir.Path(name + ".002"), part);
        break;
    }
    case BadRebuild::MissingPart:
        std::filesystem::remove(ToPath(dir.Path(name + ".004")));
        break;
    case BadRebuild::WrongDigestListed: {
        // Every part matches; only the whole file's line (the last) disagrees.
        std::string text = ReadAll(manifest);
        const std::size_t line = text.rfind("  " + name + "\n") - 32;
        text.replace(line, 32, std::string(32, 'a'));
        WriteAll(manifest, text);
        break;
    }
    }
    const std::vector<std::string> before = NamesIn(dir.Folder());

    const CommandResult run = RunCommand({"sh", "-c", "sh \"$1\" 2>&1", "sh", script});
    EXPECT_EQ(run.status, 1) << run.output;
    if (c.checked) {
        EXPECT_NE(run.output.find(name + ": FAILED"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("The rebuilt file does not match " + name + ".md5; " + name +
                                  " is left as it was."),
                  std::string::npos)
            << run.output;
    }
    if (c.originalThere)
        EXPECT_TRUE(ReadAll(path) == input) << "the original was replaced";
    else
        EXPECT_FALSE(std::filesystem::exists(ToPath(path)));
    EXPECT_EQ(NamesIn(dir.Folder()), before) << "a temporary stayed";
}

// clang-format off
const BadRebuildCase kBadRebuilds[] = {
    {"DamagedPartBesideTheOriginal",  BadRebuild::DamagedPart,       true,  true},
    {"DamagedPartWithoutTheOriginal", BadRebuild::DamagedPart,       false, true},
    {"WrongDigestBesideTheOriginal",  BadRebuild::WrongDigestListed, true,  true},
    {"MissingPartBesideTheOriginal",  BadRebuild::MissingPart,       true,  false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, PosixRejoinScriptCheckTest, ::testing::ValuesIn(kBadRebuilds),
                         [](const auto& info) { return std::string(info.param.label); });

// The rebuilt file is no more open than its first part, whatever the umask allows.
TEST(PosixRejoinScriptModeTest, RebuildTakesTheFirstPartsPermissions) {
    TempDir dir;
    const std::string input = PatternBytes(5000, 4);
    const std::string path = dir.Write("secret.txt", input);
    SplitIntoParts(path, dir.Folder(), 2, false);
    std::filesystem::remove(ToPath(path));
    ASSERT_EQ(::chmod(dir.Path("secret.txt.001").c_str(), 0640), 0);
    const std::string script = PosixRejoinScriptPath(dir.Folder(), "secret.txt");
    WriteOutputFile(script, PosixRejoinScript("secret.txt", 2));

    const CommandResult run = RunCommand({"sh", "-c", "umask 022 && sh \"$1\"", "sh", script});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ReadAll(path) == input);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

} // namespace
} // namespace trevo::test
