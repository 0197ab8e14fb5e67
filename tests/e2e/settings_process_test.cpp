// Settings.ini as the real program finds, reads and writes it: beside the program first,
// then in the per-user folder; no usable file ends the program. A refused command line
// ("JOIN") closes the window at once, which writes the settings back like any close.
#include "process_runner.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace trevo::test {
namespace {

// The read-only test writes this text to both settings files and later compares the per-user one
// with it byte for byte. The literals join into one string, so a line's end is its own \n.
constexpr const char* kAllKeys = "[Settings]\n"
                                 "EnableHashing=-1\nLanguage=0\nAssociateLOFix=0\n"
                                 "RunMinimized=0\nCloseWhenDone=0\nGenerateLOFx=0\n"
                                 "GenerateLog=0\nActiveTab=0\nActiveTabSplit=1\n"
                                 "SetxfgWnn9=951155\nEgycjbSzb7=49336\nVrlhiaQdq3=91159\n"
                                 "SecretKey4=67135\n";

// The value of a key in an INI text, or "" when it is missing.
std::string Value(const std::string& ini, const std::string& key) {
    // The key must start a line and be followed by optional spaces and "=", so ActiveTab does not
    // match ActiveTabSplit=1. Group 2 stops before \r or \n: "GenerateLog = -1\r\n" gives "-1".
    // Sections are ignored and the first match wins. The key goes into the pattern unescaped, so
    // it must hold no regex characters.
    std::smatch m;
    const std::regex line("(^|\\n)" + key + " *= *([^\\r\\n]*)");
    return std::regex_search(ini, m, line) ? m[2].str() : std::string();
}

class SettingsProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        // One level below dir, because ProgramSetup puts the runtime folder beside the program's
        // folder; it then lands inside dir too.
        program = dir.Path("prog");
        // Just the path: a test that needs the folder creates it, so the others start without a
        // per-user file.
        perUser = dir.Path("xdg") + "/Trevo";
    }
    // Runs with a refused command line, so that the program starts, closes and writes.
    ProcessResult StartAndClose() {
        // XDG_DATA_HOME moves the per-user folder into dir, which keeps the tests away from the
        // settings of whoever runs them.
        return RunProgram(program, {"JOIN"}, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    }
    std::string ProgramSettings() { return ReadAll(program + "/Settings.ini"); }
    void WritePerUser(const std::string& text) {
        fs::create_directories(perUser);
        WriteAll(perUser + "/Settings.ini", text);
    }

    TempDir dir;
    std::string program, perUser;
};

// Both files hold 1, which a close rewrites as -1, so the file that changed is the one the program
// used.
TEST_F(SettingsProcess, FileBesideTheProgramWinsOverThePerUserOne) {
    MakeProgramFolder(program, "[Settings]\nEnableHashing=1\n");
    WritePerUser("[Settings]\nEnableHashing=1\n");
    const ProcessResult r = StartAndClose();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Value(ProgramSettings(), "EnableHashing"), "-1");
    EXPECT_EQ(ReadAll(perUser + "/Settings.ini"), "[Settings]\nEnableHashing=1\n");
    EXPECT_FALSE(fs::exists(program + "/chk.tmp"));
}

TEST_F(SettingsProcess, ProgramStartedThroughALinkUsesTheFileBesideItsRealFile) {
    MakeProgramFolder(program, "[Settings]\nEnableHashing=1\n");
    const std::string elsewhere = dir.Path("bin");
    fs::create_directories(elsewhere);
    // The folder of the link has no Settings.ini and there is no per-user file, so a lookup beside
    // the link would find nothing to read or update.
    fs::create_symlink(program + "/trevo", elsewhere + "/trevo");
    const ProcessResult r =
        RunProgram(elsewhere, {"JOIN"}, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2) << r.errorText;
    EXPECT_EQ(Value(ProgramSettings(), "EnableHashing"), "-1");
}

TEST_F(SettingsProcess, PerUserFileServesWhenNoneIsBesideTheProgram) {
    // An empty text makes MakeProgramFolder write no Settings.ini.
    MakeProgramFolder(program, "");
    WritePerUser("[Settings]\nGenerateLog=true\n");
    const ProcessResult r = StartAndClose();
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(Value(ReadAll(perUser + "/Settings.ini"), "GenerateLog"), "-1");
    EXPECT_FALSE(fs::exists(perUser + "/chk.tmp"));
    EXPECT_FALSE(fs::exists(program + "/Settings.ini")) << "the program never creates the file";
}

TEST_F(SettingsProcess, NoFileAnywhereEndsTheProgramAndWritesNothing) {
    MakeProgramFolder(program, "");
    // Created empty because fs::is_empty throws on a missing path.
    fs::create_directories(perUser);
    // No arguments here: a refused "JOIN" ends with status 2 anyway, and a nonzero status would
    // then prove nothing about the settings.
    const ProcessResult r = RunProgram(program, {}, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(r.exited) << "the program ends at start";
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(fs::exists(program + "/Settings.ini"));
    EXPECT_FALSE(fs::exists(program + "/chk.tmp"));
    EXPECT_TRUE(fs::is_empty(perUser));
}

TEST_F(SettingsProcess, ReadOnlyProgramFolderEndsTheProgramEvenWithAPerUserFile) {
    // Mounted before the folder is filled, since a mount over it would hide the files. Being
    // local, disk is destroyed before dir, which holds the mount point.
    TmpfsMount disk(program, "size=256m");
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Error();
    MakeProgramFolder(program, kAllKeys);
    // Comes after the copy, which needs a writable folder.
    ASSERT_TRUE(disk.MakeReadOnly()) << "cannot remount read-only";
    WritePerUser(kAllKeys);
    const ProcessResult r = RunProgram(program, {}, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(r.exited) << "the program ends at start";
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(ReadAll(perUser + "/Settings.ini"), kAllKeys);
}

// Mixes spellings of true (TRUE, 1), an absent key, an unknown key, a comment and a foreign
// section, then checks what one start and close makes of them.
TEST_F(SettingsProcess, ValuesAreWrittenBackInTheirOwnFormAndOtherKeysSurvive) {
    MakeProgramFolder(program, "; kept comment\n"
                               "[Settings]\n"
                               "EnableHashing=TRUE\nLanguage=0\nCustom=keep me\n"
                               "GenerateLog=1\nGenerateLOFx=0\nActiveTab=0\nActiveTabSplit=1\n"
                               "SecretKey1=100096\nSecretKey2=88898\n"
                               "[Other]\nfoo=bar\n");
    const ProcessResult r = StartAndClose();
    ASSERT_TRUE(r.exited);
    const std::string after = ProgramSettings();
    EXPECT_EQ(Value(after, "EnableHashing"), "-1");
    EXPECT_EQ(Value(after, "GenerateLog"), "-1");
    EXPECT_EQ(Value(after, "AssociateLOFix"), "0") << "a missing key reads as 0";
    // The window opened where the file put it (top 97, left 10) and is stored there again.
    EXPECT_EQ(Value(after, "SecretKey1"), "100096") << "top 97";
    // The stored numbers are not the plain positions: 100096 is 97 + 99999, and 88898 is 10 +
    // 88888.
    EXPECT_EQ(Value(after, "SecretKey2"), "88898") << "left 10";
    EXPECT_EQ(Value(after, "Custom"), "keep me");
    EXPECT_EQ(Value(after, "foo"), "bar");
    EXPECT_NE(after.find("; kept comment"), std::string::npos);
    // Checked apart from foo, because Value would find foo=bar under any section.
    EXPECT_NE(after.find("[Other]"), std::string::npos);
}

TEST_F(SettingsProcess, MissingEnableHashingGivesAnUncheckedBox) {
    MakeProgramFolder(program, "[Settings]\nLanguage=0\n");
    ASSERT_TRUE(StartAndClose().exited);
    // Value gives "" for an absent key, so "0" shows that the close added it.
    EXPECT_EQ(Value(ProgramSettings(), "EnableHashing"), "0");
}

TEST_F(SettingsProcess, AValueThatDoesNotConvertIsNamedAndTheWindowStillStarts) {
    MakeProgramFolder(program, "[Settings]\nLanguage=abc\n");
    // The limit is meant to run out: without arguments the window stays open, so this test takes
    // the full 3 seconds. RunProgram's process object then kills the program.
    const ProcessResult r = RunProgram(program, {}, 3s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    EXPECT_FALSE(r.exited);
    EXPECT_NE(r.errorText.find("abc"), std::string::npos) << r.errorText;
}

TEST_F(SettingsProcess, AValueThatDoesNotConvertDoesNotStopACommandLineJob) {
    // No box waits for an answer before the job: the reason goes to standard error.
    MakeProgramFolder(program, "[Settings]\nEnableHashing=0\nLanguage=abc\n");
    const std::string a = dir.Path("a.txt");
    WriteAll(a, "abc");
    const ProcessResult r =
        RunProgram(program, {"join", a}, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_NE(r.errorText.find("\"abc\" is an invalid integer"), std::string::npos) << r.errorText;
    // The set's data file holds the joined file's bytes, so the job really ran despite the
    // message.
    EXPECT_EQ(ReadAll(a + ".lof"), "abc");
}

} // namespace
} // namespace trevo::test
