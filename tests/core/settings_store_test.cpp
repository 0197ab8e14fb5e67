// Tests of the settings file: where it is found, the write test, reading and converting
// the keys, and writing them back without disturbing the rest of the file.

#include "app/settings_store.h"

#include "file_faults.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace trevo {
namespace {

namespace fs = std::filesystem;
using test::FileFaults;
using test::ReadAll;
using test::TempDir;
using test::TmpfsMount;
using test::WriteAll;

const std::string kName = "Settings.ini";

// The file as delivered with the program, with distinct values in every key.
const std::string kFullFile = "[Settings]\n"
                              "EnableHashing=0\n"
                              "Language=2\n"
                              "AssociateLOFix=-1\n"
                              "RunMinimized=-1\n"
                              "CloseWhenDone=-1\n"
                              "GenerateLOFx=-1\n"
                              "GenerateLog=-1\n"
                              "ActiveTab=3\n"
                              "ActiveTabSplit=0\n"
                              "SecretKey1=100096\n" // top 97
                              "SecretKey2=88898\n"  // left 10
                              "SecretKey3=78277\n"  // height 500
                              "SecretKey4=67266\n"; // width 600

// Names of the files in a folder, sorted; empty when the folder is missing.
std::vector<std::string> Listing(const std::string& folder) {
    // An empty answer stands for a folder without files and for a missing folder alike, so a test
    // that must tell the two apart asks fs::exists as well.
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened gives the end iterator instead
    // of an exception, and the loop runs zero times.
    for (const auto& entry : fs::directory_iterator(ToPath(folder), ec))
        names.push_back(PathToUtf8(entry.path().filename()));
    // Directory iteration has no defined order; sorting makes the result comparable with a literal
    // list. The order is by bytes, so "Settings.ini" comes before "filler".
    std::sort(names.begin(), names.end());
    return names;
}

// The text as the program writes it: line ends are "\r\n" in files written on Windows.
std::string WrittenText(const std::string& text) {
#ifdef _WIN32
    std::string out;
    for (const char c : text) {
        // Adds the carriage return in front of the line feed: "A=1\n" becomes "A=1\r\n". The input
        // must hold bare line feeds, since a "\r\n" in it would come out as "\r\r\n".
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

// Makes link point to target. Windows lets only privileged processes (or developer mode)
// make symbolic links, and wine makes none; there the answer is false with the reason.
bool MakeSymlink(const std::string& target, const std::string& link, std::string& why) {
#ifdef _WIN32
    // The error code keeps a refused link from throwing, so that the caller can skip the test and
    // show the reason. The text in why is set only when the answer is false.
    std::error_code ec;
    fs::create_symlink(ToPath(target), ToPath(link), ec);
    if (ec)
        why = "symbolic links cannot be made here (" + ec.message() + ")";
    return !ec;
#else
    (void)why;
    // This overload throws when the link cannot be made, so outside Windows a failure here fails
    // the test instead of skipping it.
    fs::create_symlink(ToPath(target), ToPath(link));
    return true;
#endif
}

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body;
// in a helper it would leave only the helper. The initializer keeps why local to the if, and the
// caller's semicolon ends the statement.
#define SKIP_UNLESS_LINKED(target, link)                                                           \
    if (std::string why; !MakeSymlink((target), (link), why))                                      \
    GTEST_SKIP() << why

// Returns from the test body just as SKIP_UNLESS_LINKED does. It has to come before the first
// write to the mounted folder, or that write would land in the plain folder below.
#define SKIP_UNLESS_MOUNTED(m)                                                                     \
    if (!(m).Mounted())                                                                            \
    GTEST_SKIP() << "cannot mount a tmpfs here (" << (m).Error()                                   \
                 << "); run as root with mount rights to test read-only and full folders"

// ---------------------------------------------------------------------------------------
// The write test

TEST(SettingsWriteTest, WritableFolderPassesAndLeavesNothing) {
    TempDir dir;
    EXPECT_TRUE(CanWriteToDirectory(dir.Folder()));
    EXPECT_TRUE(Listing(dir.Folder()).empty());
    // Without its trailing delimiter the folder is the same folder.
    std::string bare = dir.Folder();
    bare.pop_back();
    EXPECT_TRUE(CanWriteToDirectory(bare));
    EXPECT_TRUE(Listing(dir.Folder()).empty());
}

// chk.tmp is the name the write test gives its own file. A leftover of that name must neither make
// the test fail nor survive it.
TEST(SettingsWriteTest, ExistingTestFileIsReplacedAndRemoved) {
    TempDir dir;
    dir.Write("chk.tmp", "left over from an earlier run");
    EXPECT_TRUE(CanWriteToDirectory(dir.Folder()));
    EXPECT_TRUE(Listing(dir.Folder()).empty());
}

TEST(SettingsWriteTest, FolderThatCannotHoldTheFileFails) {
    TempDir dir;
    // The missing folder is the one to be tested, so making it on the way would turn a failure
    // into a pass.
    EXPECT_FALSE(CanWriteToDirectory(dir.Path("missing") + "/"));
    // Listing would be empty for a folder created by mistake too, so its existence is asked for
    // directly.
    EXPECT_FALSE(fs::exists(ToPath(dir.Path("missing"))));
    // A folder in the way of the test file.
    fs::create_directory(ToPath(dir.Path("chk.tmp")));
    EXPECT_FALSE(CanWriteToDirectory(dir.Folder()));
    // No folder at all (the empty text would otherwise mean the working folder).
    EXPECT_FALSE(CanWriteToDirectory(""));
}

// The link's target lies in a second folder, which separates two outcomes: the target's text must
// be unchanged, and the link itself must be gone from the tested folder. Opening chk.tmp without
// removing the link first would overwrite precious.txt.
TEST(SettingsWriteTest, LinkUnderTheTestNameIsNotFollowed) {
    TempDir dir;
    TempDir elsewhere;
    const std::string precious = elsewhere.Write("precious.txt", "keep me");
    SKIP_UNLESS_LINKED(precious, dir.Path("chk.tmp"));
    EXPECT_TRUE(CanWriteToDirectory(dir.Folder()));
    EXPECT_EQ(ReadAll(precious), "keep me");
    EXPECT_TRUE(Listing(dir.Folder()).empty());
}

TEST(SettingsWriteTest, ReadOnlyFolderFails) {
    TempDir dir;
    // Declared after dir and therefore destroyed before it, so the mount object is finished with
    // the folder by the time the folder's own cleanup runs.
    TmpfsMount mount(dir.Folder(), "size=64k");
    SKIP_UNLESS_MOUNTED(mount);
    ASSERT_TRUE(mount.MakeReadOnly());
    EXPECT_FALSE(CanWriteToDirectory(dir.Folder()));
}

// ---------------------------------------------------------------------------------------
// Where the file is found

class SettingsLocationTest : public ::testing::Test {
  protected:
    TempDir program;
    TempDir user;
};

TEST_F(SettingsLocationTest, FileBesideTheProgramWinsOverThePerUserOne) {
    // The two files differ in Language, so the value loaded below tells which of them was read: 1
    // for the one beside the program, 2 for the per-user one.
    program.Write(kName, "[Settings]\nLanguage=1\n");
    user.Write(kName, "[Settings]\nLanguage=2\n");
    EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), user.Folder()), program.Folder());

    Settings s;
    const auto loaded = LoadSettings(kName, program.Folder(), user.Folder(), s);
    EXPECT_TRUE(loaded.found);
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(s.Language, 1);
    // The write test left nothing behind.
    EXPECT_EQ(Listing(program.Folder()), std::vector<std::string>{kName});
    EXPECT_EQ(Listing(user.Folder()), std::vector<std::string>{kName});
}

TEST_F(SettingsLocationTest, PerUserFileServesWhenNoneIsBesideTheProgram) {
    user.Write(kName, "[Settings]\nLanguage=2\n");
    // A folder under the file's name beside the program is not a settings file.
    fs::create_directory(ToPath(program.Path(kName)));
    EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), user.Folder()), user.Folder());

    // Folders given without their trailing delimiter.
    std::string bareUser = user.Folder();
    bareUser.pop_back();
    // An empty program folder is passed over, and the folder found comes back with its trailing
    // delimiter even though it was given without one. Callers can therefore append the file name
    // directly.
    EXPECT_EQ(FindSettingsFolder(kName, "", bareUser), user.Folder());
    EXPECT_EQ(Listing(user.Folder()), std::vector<std::string>{kName});
}

TEST_F(SettingsLocationTest, NoFileAnywhereFailsAndWritesNothing) {
    EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), user.Folder()), std::nullopt);

    Settings s;
    // A value other than the default 0, so that a load which reset the settings on its way to
    // failing would show.
    s.Language = 2;
    const auto loaded = LoadSettings(kName, program.Folder(), user.Folder(), s);
    EXPECT_FALSE(loaded.found);
    EXPECT_EQ(s.Language, 2);
    // With no file to write to, the save answers false instead of throwing, and it does not create
    // one in either folder. This differs from WriteSettings, which throws for a missing file.
    EXPECT_FALSE(SaveSettings(kName, program.Folder(), user.Folder(), s));
    EXPECT_TRUE(Listing(program.Folder()).empty());
    EXPECT_TRUE(Listing(user.Folder()).empty());
}

TEST_F(SettingsLocationTest, MissingPerUserFolderFailsAndIsNotCreated) {
    // Names a folder inside the user folder that is not there. Listing the parent afterwards shows
    // whether the lookup created it.
    const std::string missing = user.Path("Trevo") + "/";
    EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), missing), std::nullopt);
    EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), ""), std::nullopt);
    EXPECT_TRUE(Listing(user.Folder()).empty());
}

TEST_F(SettingsLocationTest, ReadOnlyProgramFolderFailsEvenWithAUsablePerUserFile) {
    TmpfsMount mount(program.Folder(), "size=64k");
    SKIP_UNLESS_MOUNTED(mount);
    // The file has to be in place while the mount still accepts writes; after MakeReadOnly this
    // step itself would fail.
    WriteAll(program.Path(kName), kFullFile);
    ASSERT_TRUE(mount.MakeReadOnly());
    user.Write(kName, "[Settings]\nLanguage=1\n");

    // A settings file beside the program settles the search even when its folder fails the write
    // test. Falling back to the per-user file would make the program read and save a different
    // file from the one the user sees beside it.
    EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), user.Folder()), std::nullopt);
    Settings s;
    EXPECT_FALSE(LoadSettings(kName, program.Folder(), user.Folder(), s).found);
    EXPECT_EQ(s.Language, 0);
    EXPECT_FALSE(SaveSettings(kName, program.Folder(), user.Folder(), s));
    // The per-user file is intact, so the refused save did not go there instead.
    EXPECT_EQ(ReadAll(user.Path(kName)), "[Settings]\nLanguage=1\n");
}

TEST_F(SettingsLocationTest, ReadOnlyPerUserFolderFails) {
    TmpfsMount mount(user.Folder(), "size=64k");
    SKIP_UNLESS_MOUNTED(mount);
    WriteAll(user.Path(kName), kFullFile);
    ASSERT_TRUE(mount.MakeReadOnly());
    EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), user.Folder()), std::nullopt);
}

// ---------------------------------------------------------------------------------------
// The per-user folder

class ScopedEnv {
  public:
    // Sets the variable for the lifetime of the object, with nullptr meaning unset. The old value
    // is copied into a string because the pointer getenv gives may stop being valid once the
    // environment changes.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    // An empty old_ means the variable did not exist before, and it is removed again instead of
    // being left as an empty text.
    ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
    // A copy would restore the same variable a second time, at whatever moment it happened to be
    // destroyed.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Shared by the constructor and the destructor, so setting and restoring treat nullptr in the
    // same way. Outside Windows an empty text and an unset variable stay distinct, which the cases
    // for XDG_DATA_HOME need.
    void Set(const char* value) {
#ifdef _WIN32
        // An empty value removes the variable there.
        _putenv_s(name_.c_str(), value ? value : "");
#else
        if (value)
            ::setenv(name_.c_str(), value, 1);
        else
            ::unsetenv(name_.c_str());
#endif
    }
    std::string name_;
    std::optional<std::string> old_;
};

#ifndef _WIN32
// One environment and the folder it must lead to. home is set in each case, including those where
// dataHome decides, so that a wrong preference for HOME would give a visibly different path.
struct PerUserCase {
    const char* dataHome; // nullptr: unset
    const char* home;
    const char* expected;
};

class SettingsPerUserFolderTest : public ::testing::TestWithParam<PerUserCase> {};

TEST_P(SettingsPerUserFolderTest, FollowsTheDataHome) {
    const PerUserCase& c = GetParam();
    // Both variables are replaced before the call, so the result does not depend on the account
    // that runs the tests. They are restored when the test ends, a failed expectation included.
    ScopedEnv home("HOME", c.home);
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(PerUserSettingsFolder(), c.expected);
}

// The first two cases differ only in a trailing slash, which must not be doubled in the result. An
// absolute data home is used as it stands; a relative, empty or unset one gives way to HOME with
// .local/share added.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPerUserFolderTest,
    ::testing::Values(PerUserCase{"/data/me", "/home/me", "/data/me/Trevo/"},
                      PerUserCase{"/data/me/", "/home/me", "/data/me/Trevo/"},
                      // A relative data home is to be ignored.
                      PerUserCase{"rel/data", "/home/me", "/home/me/.local/share/Trevo/"},
                      PerUserCase{"", "/home/me/", "/home/me/.local/share/Trevo/"},
                      PerUserCase{nullptr, "/home/me", "/home/me/.local/share/Trevo/"}));
#endif

// ---------------------------------------------------------------------------------------
// Reading and converting

class SettingsFileTest : public ::testing::Test {
  protected:
    // Members are initialized in the order of their declaration, and path is built from dir, so
    // dir must stay first.
    TempDir dir;
    std::string path = dir.Path(kName);

    // Replaces the whole file with text and reads it into s. What s held before the call matters:
    // it shows which members the reading set and which it left alone.
    ReadSettingsResult Read(const std::string& text, Settings& s) {
        WriteAll(path, text);
        return ReadSettings(path, s);
    }
};

TEST_F(SettingsFileTest, ReadsEveryKeyWithTheWindowOffsetsRemoved) {
    Settings s;
    const auto r = Read(kFullFile, s);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(s.EnableHashing);
    EXPECT_EQ(s.Language, 2);
    EXPECT_TRUE(s.AssociateLOFix);
    EXPECT_TRUE(s.RunMinimized);
    EXPECT_TRUE(s.CloseWhenDone);
    EXPECT_TRUE(s.GenerateLOFx);
    EXPECT_TRUE(s.GenerateLog);
    EXPECT_EQ(s.ActiveTab, 3);
    EXPECT_EQ(s.ActiveTabSplit, 0);
    // The stored window numbers carry a fixed offset for each key: 100096 - 99999 = 97, 88898 -
    // 88888 = 10, 78277 - 77777 = 500 and 67266 - 66666 = 600.
    EXPECT_EQ(s.Top, 97);
    EXPECT_EQ(s.Left, 10);
    EXPECT_EQ(s.Height, 500);
    EXPECT_EQ(s.Width, 600);
    // The flags tell a caller which window members came from the file, something the values alone
    // cannot show.
    EXPECT_TRUE(r.windowKeysPresent.Top && r.windowKeysPresent.Left && r.windowKeysPresent.Height &&
                r.windowKeysPresent.Width);
}

TEST_F(SettingsFileTest, MissingKeysReadAsZeroButMissingWindowKeysKeepTheirValues) {
    Settings s;
    // None of these four is a value the file could supply, so a member that still holds its number
    // was left alone by the reading.
    s.Top = 150;
    s.Left = 160;
    s.Height = 400;
    s.Width = 500;
    // Of the window keys only SecretKey2 is there, and 88888 - 88888 gives Left 0. That 0 is a
    // stored position, unlike the 0 that ActiveTabSplit gets for being absent.
    const auto r = Read("[Settings]\nLanguage=1\nSecretKey2=88888\n", s);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(s.EnableHashing); // checked by default, unchecked by the missing key
    EXPECT_EQ(s.Language, 1);
    EXPECT_EQ(s.ActiveTabSplit, 0); // 1 by default
    EXPECT_EQ(s.Top, 150);
    EXPECT_EQ(s.Left, 0);
    EXPECT_EQ(s.Height, 400);
    EXPECT_EQ(s.Width, 500);
    EXPECT_FALSE(r.windowKeysPresent.Top);
    EXPECT_TRUE(r.windowKeysPresent.Left);
    EXPECT_FALSE(r.windowKeysPresent.Height);
    EXPECT_FALSE(r.windowKeysPresent.Width);
}

TEST_F(SettingsFileTest, EmptyFileGivesZeroForAllButTheWindow) {
    // Holds the built-in values for comparison, so the test does not repeat the numbers of the
    // default window.
    const Settings design;
    Settings s;
    const auto r = Read("", s);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(s.EnableHashing);
    EXPECT_EQ(s.ActiveTabSplit, 0);
    EXPECT_EQ(s.Top, design.Top);
    EXPECT_EQ(s.Width, design.Width);
}

// The section and both keys are spelled in different cases. The first line wins with 1; a reader
// in which the last one counts would give 2.
TEST_F(SettingsFileTest, KeyAndSectionNamesIgnoreCaseAndTheFirstOfTwoKeysCounts) {
    Settings s;
    const auto r = Read("[settings]\nLANGUAGE=1\nlanguage=2\n", s);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(s.Language, 1);
}

TEST_F(SettingsFileTest, KeysOfOtherSectionsAreNotRead) {
    Settings s;
    const auto r = Read("[Other]\nLanguage=2\n[Settings]\nActiveTab=1\n", s);
    ASSERT_TRUE(r.ok) << r.error;
    // Language counts as missing in [Settings] and so reads as 0; a 2 would have come from
    // [Other].
    EXPECT_EQ(s.Language, 0);
    EXPECT_EQ(s.ActiveTab, 1);
}

// Shared by the boolean and the integer tests. The boolean cases use 1 and 0 for checked and
// unchecked, while the integer cases give the number itself.
struct ValueCase {
    const char* text;
    std::optional<std::int32_t> expected; // nullopt: a conversion error
};

// SettingsFileTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SettingsBooleanTest : public SettingsFileTest,
                            public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsBooleanTest, ConvertsAndWritesBackAsMinusOneOrZero) {
    const ValueCase& c = GetParam();
    Settings s;
    // Starts checked, so a text that fails to convert must leave it true, and a text that converts
    // to false must visibly clear it.
    s.GenerateLog = true;
    const auto r = Read(std::string("[Settings]\nGenerateLog=") + c.text + "\n", s);
    if (!c.expected) {
        EXPECT_FALSE(r.ok);
        // The message quotes the value as the file holds it, so an empty value appears as a pair
        // of quotes with nothing between them.
        EXPECT_EQ(r.error, std::string("\"") + c.text + "\" is not a valid boolean value");
        EXPECT_TRUE(s.GenerateLog);
        return;
    }
    ASSERT_TRUE(r.ok) << r.error;
    const bool checked = *c.expected != 0;
    EXPECT_EQ(s.GenerateLog, checked);
    WriteSettings(path, s);
    // The number read is not kept, only whether it was zero: "-5" is read as checked and written
    // back as -1. The leading line break in the search text ties the match to the start of a line.
    EXPECT_NE(ReadAll(path).find(WrittenText(checked ? "\nGenerateLog=-1\n" : "\nGenerateLog=0\n")),
              std::string::npos)
        << ReadAll(path);
}

// Any run of digits counts, with one optional sign and without a limit to 32 bits, so twenty nines
// are true here although the integer test refuses the same text. Words must match as a whole:
// "truely" is refused although it begins with "true".
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsBooleanTest,
    ::testing::Values(ValueCase{"1", 1}, ValueCase{"-1", 1}, ValueCase{"-5", 1}, ValueCase{"+3", 1},
                      ValueCase{"true", 1}, ValueCase{"TRUE", 1}, ValueCase{"tRuE", 1},
                      ValueCase{"99999999999999999999", 1}, ValueCase{"0", 0}, ValueCase{"-0", 0},
                      ValueCase{"000", 0}, ValueCase{"false", 0}, ValueCase{"FALSE", 0},
                      // Padding around the value belongs to the file's layout.
                      ValueCase{"  1  ", 1}, ValueCase{"maybe", std::nullopt},
                      ValueCase{"yes", std::nullopt}, ValueCase{"", std::nullopt},
                      ValueCase{"1.0", std::nullopt}, ValueCase{"0x1", std::nullopt},
                      ValueCase{"--1", std::nullopt}, ValueCase{"-", std::nullopt},
                      ValueCase{"1 2", std::nullopt}, ValueCase{"truely", std::nullopt}));

class SettingsIntegerTest : public SettingsFileTest,
                            public ::testing::WithParamInterface<ValueCase> {};

TEST_P(SettingsIntegerTest, ConvertsSigned32BitDecimals) {
    const ValueCase& c = GetParam();
    Settings s;
    // 42 is the result of none of the cases, so finding it afterwards means the member was not
    // written.
    s.ActiveTab = 42;
    const auto r = Read(std::string("[Settings]\nActiveTab=") + c.text + "\n", s);
    if (!c.expected) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, std::string("\"") + c.text + "\" is an invalid integer");
        EXPECT_EQ(s.ActiveTab, 42);
        return;
    }
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(s.ActiveTab, *c.expected);
}

// The cases stand on both sides of the 32-bit limits: 2147483647 converts and 2147483648 does not,
// and likewise at the lower end. An empty value is an error, whereas a key that is absent
// altogether reads as 0. The lowest number is written as a subtraction because 2147483648 by
// itself does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsIntegerTest,
    ::testing::Values(ValueCase{"0", 0}, ValueCase{"3", 3}, ValueCase{"007", 7},
                      ValueCase{"-1", -1}, ValueCase{"+7", 7}, ValueCase{"2147483647", 2147483647},
                      ValueCase{"-2147483648", -2147483647 - 1},
                      ValueCase{"2147483648", std::nullopt}, ValueCase{"-2147483649", std::nullopt},
                      ValueCase{"99999999999999999999", std::nullopt},
                      ValueCase{"abc", std::nullopt}, ValueCase{"", std::nullopt},
                      ValueCase{"1.5", std::nullopt}, ValueCase{"0x10", std::nullopt},
                      ValueCase{"$10", std::nullopt}, ValueCase{"+", std::nullopt},
                      ValueCase{"- 1", std::nullopt}, ValueCase{"true", std::nullopt}));

TEST_F(SettingsFileTest, ConversionErrorStopsTheReadingAtThatKey) {
    Settings s;
    s.EnableHashing = true;
    s.Language = 1;
    s.RunMinimized = true;
    s.ActiveTab = 2;
    s.Top = 33;
    // The members are preset to differ from the valid values in this text, so each one shows
    // whether its key was applied. The reading does not undo what it set before the error, and a
    // caller can end up with a mixture of old and new values.
    const auto r = Read("[Settings]\nEnableHashing=0\nLanguage=abc\nRunMinimized=0\n"
                        "ActiveTab=1\nSecretKey1=100000\n",
                        s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "\"abc\" is an invalid integer");
    EXPECT_FALSE(s.EnableHashing); // before the bad key: applied
    EXPECT_EQ(s.Language, 1);      // the bad key itself: kept
    EXPECT_TRUE(s.RunMinimized);   // after it: kept
    EXPECT_EQ(s.ActiveTab, 2);
    EXPECT_EQ(s.Top, 33);
    EXPECT_FALSE(r.windowKeysPresent.Top);
}

TEST_F(SettingsFileTest, WindowValueBelowTheRangeIsAnError) {
    Settings s;
    s.Top = 5;
    s.Left = 6;
    // The number itself fits 32 bits, but taking the offset away does not: -2147483648 - 99999 =
    // -2147583647 lies below the smallest value. The reading ends there, so Left keeps 6 although
    // SecretKey2 is valid.
    const auto r = Read("[Settings]\nSecretKey1=-2147483648\nSecretKey2=88888\n", s);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("\"-2147483648\""), std::string::npos) << r.error;
    EXPECT_EQ(s.Top, 5);
    EXPECT_EQ(s.Left, 6);
}

TEST_F(SettingsFileTest, UnreadableFileIsAnErrorAndChangesNothing) {
    Settings s;
    s.Language = 2;
    const auto r = ReadSettings(dir.Path("none.ini"), s);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("none.ini"), std::string::npos) << r.error;
    EXPECT_EQ(s.Language, 2);
    // A file that cannot be read leaves even EnableHashing at its default, unlike an empty file,
    // whose missing keys clear it.
    EXPECT_TRUE(s.EnableHashing);
}

// ---------------------------------------------------------------------------------------
// Writing

TEST_F(SettingsFileTest, WindowAtTopLeftIsStoredWithItsOffsetsAndReadBack) {
    // WriteSettings changes an existing file and throws when there is none, so the tests of
    // writing put at least an empty section in place first.
    WriteAll(path, "[Settings]\n");
    Settings s;
    s.Top = 0;
    s.Left = 0;
    s.Height = 378;
    s.Width = 469;
    WriteSettings(path, s);
    const std::string text = ReadAll(path);
    // The offsets are added on the way out: 0 + 99999, 0 + 88888, 378 + 77777 = 78155 and 469 +
    // 66666 = 67135.
    EXPECT_NE(text.find(WrittenText("\nSecretKey1=99999\n")), std::string::npos) << text;
    EXPECT_NE(text.find(WrittenText("\nSecretKey2=88888\n")), std::string::npos) << text;
    EXPECT_NE(text.find(WrittenText("\nSecretKey3=78155\n")), std::string::npos) << text;
    EXPECT_NE(text.find(WrittenText("\nSecretKey4=67135\n")), std::string::npos) << text;

    Settings back;
    // Preset to something other than 0, because a missing window key would leave the members as
    // they were and the zeros expected below must come from the file.
    back.Top = back.Left = 500;
    ASSERT_TRUE(ReadSettings(path, back).ok);
    EXPECT_EQ(back.Top, 0);
    EXPECT_EQ(back.Left, 0);
}

TEST_F(SettingsFileTest, NegativeAndHugeWindowValuesRoundTripOrStayReadable) {
    WriteAll(path, "[Settings]\n");
    Settings s;
    // Negative positions stay positive in the file: -1200 + 99999 = 98799 and -1 + 88888 = 88887.
    // Reading takes the offsets away again.
    s.Top = -1200; // on a monitor above the main one
    s.Left = -1;
    s.Width = 2147483647; // beyond what the file can hold with its offset
    WriteSettings(path, s);
    Settings back;
    const auto r = ReadSettings(path, back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back.Top, -1200);
    EXPECT_EQ(back.Left, -1);
    // The sum 2147483647 + 66666 does not fit 32 bits, so the stored number stops at 2147483647.
    // Reading it back gives 2147416981, a smaller width but one that still converts.
    EXPECT_EQ(back.Width, 2147483647 - 66666);
}

// A close that changes nothing does not replace the file (a write the disk would wait for).
TEST_F(SettingsFileTest, UnchangedSettingsLeaveTheFileAlone) {
    WriteAll(path, kFullFile);
    Settings s;
    ASSERT_TRUE(ReadSettings(path, s).ok);
    WriteSettings(path, s); // the first save may tidy the layout
    const std::string tidy = ReadAll(path);
    std::error_code ec;
    // A second name for the same file on disk. A save that puts a new file in place parts the two
    // names, so SameFile shows a replacement even when the text is identical.
    fs::create_hard_link(ToPath(path), ToPath(dir.Path("same")), ec);
    if (ec)
        GTEST_SKIP() << "no hard link here: " << ec.message();
    WriteSettings(path, s);
    EXPECT_TRUE(SameFile(path, dir.Path("same"))) << "the file was replaced";
    EXPECT_EQ(ReadAll(path), tidy);
    // Picks whichever of the two values is not the current one, so the save has a real change to
    // write. With the 2 from kFullFile it becomes 1.
    s.Language = s.Language == 1 ? 2 : 1;
    WriteSettings(path, s);
    EXPECT_FALSE(SameFile(path, dir.Path("same"))) << "a change replaces the file";
}

TEST_F(SettingsFileTest, AllValuesRoundTripThroughTheFolders) {
    TempDir user;
    user.Write(kName, "[Settings]\n");
    Settings s;
    // The values differ from the defaults, so a key that was skipped in either direction would
    // show up as a default.
    s.EnableHashing = false;
    s.Language = 2;
    s.AssociateLOFix = true;
    s.RunMinimized = true;
    s.CloseWhenDone = true;
    s.GenerateLOFx = true;
    s.GenerateLog = true;
    s.ActiveTab = 3;
    s.ActiveTabSplit = 0;
    s.Top = 1;
    s.Left = 2;
    s.Height = 3;
    s.Width = 4;
    // The first folder does not exist, so the lookup moves on to the per-user file, which must
    // already be there to be found.
    ASSERT_TRUE(SaveSettings(kName, dir.Path("no-program-file/"), user.Folder(), s));
    // The comparison covers the whole text: keys in table order, the offsets added (4 + 66666 =
    // 66670), and no [Folders] section while no dialog folder is known.
    EXPECT_EQ(ReadAll(user.Path(kName)), WrittenText("[Settings]\n"
                                                     "EnableHashing=0\n"
                                                     "Language=2\n"
                                                     "AssociateLOFix=-1\n"
                                                     "RunMinimized=-1\n"
                                                     "CloseWhenDone=-1\n"
                                                     "GenerateLOFx=-1\n"
                                                     "GenerateLog=-1\n"
                                                     "ActiveTab=3\n"
                                                     "ActiveTabSplit=0\n"
                                                     "SecretKey1=100000\n"
                                                     "SecretKey2=88890\n"
                                                     "SecretKey3=77780\n"
                                                     "SecretKey4=66670\n"));
    Settings back;
    const auto r = LoadSettings(kName, dir.Path("no-program-file/"), user.Folder(), back);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(back.Language, 2);
    EXPECT_TRUE(back.GenerateLog);
    EXPECT_EQ(back.Width, 4);
    EXPECT_EQ(Listing(user.Folder()), std::vector<std::string>{kName});
}

TEST_F(SettingsFileTest, DialogFoldersHaveASectionOfTheirOwnAfterTheKeys) {
    WriteAll(path, "[Settings]\nLanguage=1\n");
    Settings s;
    s.JoinInputsFolder = "/home/user/Εικόνες";
    s.SetsFolder = "/srv/sets";
    s.OutputFolder = "";           // not known: not written
    s.SplitInputsFolder = " /tmp"; // would come back trimmed: not written
    WriteSettings(path, s);
    const std::string text = ReadAll(path);
    // The position found must equal the length of the header line, which means Language still
    // follows [Settings] directly. Its value changed from 1 to the default 0 of s.
    EXPECT_EQ(text.find(WrittenText("Language=0\n")), WrittenText("[Settings]\n").size())
        << "the settings keep their section, first";
    EXPECT_NE(text.find(WrittenText("[Folders]\n"
                                    "JoinInputs=/home/user/Εικόνες\n"
                                    "Sets=/srv/sets\n")),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("OutputFolders"), std::string::npos);
    EXPECT_EQ(text.find("SplitInputs"), std::string::npos);

    // A line break inside the text or white space at its end cannot come back unchanged from a
    // line of the file. Such a folder is not written, and it does not erase the value stored
    // earlier either.
    for (const char* odd : {"/a\nb", "/tmp\t", "/x\r"}) {
        Settings t = s;
        t.SetsFolder = odd;
        WriteSettings(path, t);
        Settings back;
        // A new Settings receives the result, so the folder compared below can only have come from
        // the file.
        ReadSettings(path, back);
        EXPECT_EQ(back.SetsFolder, "/srv/sets") << "the last storable folder stays";
    }

    // The folders are read even where a key of the settings does not convert.
    WriteAll(path, "[Settings]\nEnableHashing=maybe\n[Folders]\nSets=/srv/sets\n");
    Settings back;
    EXPECT_FALSE(ReadSettings(path, back).ok);
    EXPECT_EQ(back.SetsFolder, "/srv/sets");
    EXPECT_EQ(back.JoinInputsFolder, "");
}

TEST_F(SettingsFileTest, LoadReportsAConversionErrorOfAFoundFile) {
    WriteAll(path, "[Settings]\nEnableHashing=maybe\n");
    Settings s;
    const auto r = LoadSettings(kName, dir.Folder(), "", s);
    // found says that a file was located, not that it was usable. A caller has to look at error
    // too before relying on the settings.
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.error, "\"maybe\" is not a valid boolean value");
    EXPECT_TRUE(s.EnableHashing);
}

TEST_F(SettingsFileTest, OtherKeysSectionsOrderAndCommentsSurviveAWrite) {
    // Besides comments, blank lines and a foreign section, the text repeats the key File in
    // [Recent]. Both lines must survive, even though only the first of two equal keys counts when
    // the settings are read.
    const std::string before = "; Trevo settings\n"
                               "; edit with care\n"
                               "\n"
                               "\n"
                               "[Window]\n"
                               "Theme=dark\n"
                               "\n"
                               "\n"
                               "[Settings]\n"
                               "Zoom=2\n"
                               "GenerateLog=0\n"
                               "\n"
                               "; the language index\n"
                               "Language=0\n"
                               "Extra=é ü ΕΛ\n"
                               "EnableHashing=-1\n"
                               "\n"
                               "\n"
                               "[Recent]\n"
                               "File=/tmp/a.lofi\n"
                               "File=/tmp/b.lofi\n";
    WriteAll(path, before);
    // The members not set here supply the values of the added keys: the default window at 200 and
    // 200 with height 378 and width 469 becomes 100199, 89088, 78155 and 67135.
    Settings s;
    s.GenerateLog = true;
    s.Language = 1;
    s.EnableHashing = false;
    WriteSettings(path, s);
    // The keys the file held keep their places; the missing ones follow in table order.
    const std::string after = "; Trevo settings\n"
                              "; edit with care\n"
                              "\n"
                              "\n"
                              "[Window]\n"
                              "Theme=dark\n"
                              "\n"
                              "\n"
                              "[Settings]\n"
                              "Zoom=2\n"
                              "GenerateLog=-1\n"
                              "\n"
                              "; the language index\n"
                              "Language=1\n"
                              "Extra=é ü ΕΛ\n"
                              "EnableHashing=0\n"
                              "AssociateLOFix=0\n"
                              "RunMinimized=0\n"
                              "CloseWhenDone=0\n"
                              "GenerateLOFx=0\n"
                              "ActiveTab=0\n"
                              "ActiveTabSplit=1\n"
                              "SecretKey1=100199\n"
                              "SecretKey2=89088\n"
                              "SecretKey3=78155\n"
                              "SecretKey4=67135\n"
                              "\n"
                              "\n"
                              "[Recent]\n"
                              "File=/tmp/a.lofi\n"
                              "File=/tmp/b.lofi\n";
    EXPECT_EQ(ReadAll(path), WrittenText(after));
    // Saving again changes nothing: the layout does not drift from close to close.
    WriteSettings(path, s);
    EXPECT_EQ(ReadAll(path), WrittenText(after));
}

TEST_F(SettingsFileTest, SectionIsAddedWhenTheFileLacksIt) {
    WriteAll(path, "[Other]\nA=1\n");
    WriteSettings(path, Settings{});
    Settings back;
    // The opposite of what the default settings write, so the true found below proves that the
    // added section was read.
    back.EnableHashing = false;
    ASSERT_TRUE(ReadSettings(path, back).ok);
    EXPECT_TRUE(back.EnableHashing);
    // rfind with position 0 looks only at the start of the text, so this asks whether the old
    // content still leads the file, with the new section behind it.
    EXPECT_EQ(ReadAll(path).rfind(WrittenText("[Other]\nA=1\n"), 0), 0u) << ReadAll(path);
}

TEST_F(SettingsFileTest, Utf8SignatureIsKept) {
    WriteAll(path, "\xEF\xBB\xBF[Settings]\nLanguage=0\n");
    Settings s;
    ASSERT_TRUE(ReadSettings(path, s).ok);
    s.Language = 2;
    WriteSettings(path, s);
    const std::string text = ReadAll(path);
    // Language must directly follow the original header. Had the signature hidden that header, the
    // keys would have gone into a second [Settings] section further down.
    EXPECT_EQ(text.rfind(WrittenText("\xEF\xBB\xBF[Settings]\nLanguage=2\n"), 0), 0u) << text;
}

TEST_F(SettingsFileTest, MissingFileIsAnErrorAndIsNotCreated) {
    EXPECT_THROW(WriteSettings(path, Settings{}), FileError);
    EXPECT_TRUE(Listing(dir.Folder()).empty());
}

// What the INI library cannot keep (it works on C strings and knows sections, keys and
// comments only) must never be lost at a save: such a file is refused at the load, with a
// message naming the line, and at the save, and stays byte for byte as it was. Each file has
// the dialog folders and a section of the user's own below the odd line.
struct UnkeptCase {
    const char* label;
    // A std::string, because some of the texts hold a NUL byte at which a C string would end.
    std::string text;
    std::string why; // what the message says of the line
};

// GoogleTest finds this function by the type of its argument and prints the label instead of the
// raw bytes of the struct.
void PrintTo(const UnkeptCase& c, std::ostream* os) {
    *os << c.label;
}

class SettingsUnkeptTest : public SettingsFileTest,
                           public ::testing::WithParamInterface<UnkeptCase> {};

using namespace std::string_literals;

// Must stay above kUnkept, which appends it to its texts: objects at this level of one source file
// are initialized from top to bottom.
const std::string kBelow = "[Folders]\nSets=/data/sets/\n[Mine]\nkey=value\n";

TEST_P(SettingsUnkeptTest, FileIsRefusedAndLeftAsItWas) {
    const UnkeptCase& c = GetParam();
    WriteAll(path, c.text);
    Settings s;
    s.Language = 1;
    const LoadSettingsResult r = LoadSettings(kName, dir.Folder(), "", s);
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.unreadable) << "shown to the user, not only printed";
    EXPECT_NE(r.error.find(path + ": " + c.why), std::string::npos) << r.error;
    // Each of the texts holds Language=2, so the 1 set before the load shows that nothing was
    // applied, not even the valid keys above the odd line.
    EXPECT_EQ(s.Language, 1) << "a key of a refused file was applied";
    // The texts do hold a Sets folder. It is not taken over here, in contrast to a mere conversion
    // error, after which the folders are still read.
    EXPECT_TRUE(s.SetsFolder.empty());

    s.Language = 2;
    // EXPECT_THROW would not show the message, hence the try block. ADD_FAILURE lets the test go
    // on, so the checks of the file's bytes run even if the save went through.
    try {
        SaveSettings(kName, dir.Folder(), "", s);
        ADD_FAILURE() << "saved";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ReadAll(path) == c.text);
    EXPECT_EQ(Listing(dir.Folder()), std::vector<std::string>{kName});
}

// clang-format off
const UnkeptCase kUnkept[] = {
    {"NulByteInAValue",
     "[Settings]\nLanguage=2\nNote=ab\0cd\n"s + kBelow,
     "line 3 holds a NUL byte"},
    {"NulByteInAComment",
     "[Settings]\nLanguage=2\n; a\0b\n"s + kBelow,
     "line 3 holds a NUL byte"},
    {"Latin1LineWithoutKey",
     "[Settings]\nLanguage=2\n\xE9t\xE9 \xE0 Paris\n" + kBelow,
     "line 3 is neither a section, a key nor a comment"},
    {"TextAfterASection",
     "[Settings]\nLanguage=2\n[Mine] my own\nkey=value\n" + kBelow,
     "line 3 holds text after the \"]\" of its section"},
    {"SectionNotClosed",
     "[Settings]\nLanguage=2\n[Mine\n" + kBelow,
     "line 3 opens a section without closing it with \"]\""},
    {"ValueWithoutKey",
     "[Settings]\r\nLanguage=2\r\n=value\r\n" + kBelow,
     "line 3 has no key before its \"=\""},
    {"CommentAboveARepeatedSection",
     "[Settings]\nLanguage=2\n" + kBelow + "; more of mine\n[mine]\nother=1\n",
     "the comment above line 8 would be lost"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, SettingsUnkeptTest, ::testing::ValuesIn(kUnkept),
                         [](const auto& info) { return std::string(info.param.label); });

// What the library keeps as bytes survives a save as it was: values, keys and comments that
// are not UTF-8, and the comments below the last key, which the save puts back itself.
TEST_F(SettingsFileTest, BytesThatAreNotUtf8AndCommentsBelowTheLastKeySurviveASave) {
    const std::string before = "[Settings]\n"
                               "Language=2\n"
                               "Note=caf\xE9\n"
                               "; comment\xE9\n"
                               "[Mine]\n"
                               "k\xE9y=v\xE0lue\n"
                               "\n"
                               "; the last words\n"
                               "  # and more\n";
    WriteAll(path, before);
    Settings s;
    ASSERT_TRUE(ReadSettings(path, s).ok);
    EXPECT_EQ(s.Language, 2);
    s.Language = 1;
    WriteSettings(path, s);
    const std::string after = ReadAll(path);
    // Each piece is searched for as one block, so the blank line and the two closing comments must
    // still stand together right behind the last key, in their old order.
    for (const std::string line : {"Note=caf\xE9\n", "; comment\xE9\n",
                                   "[Mine]\nk\xE9y=v\xE0lue\n\n; the last words\n"
                                   "  # and more\n"})
        EXPECT_NE(after.find(WrittenText(line)), std::string::npos) << line << "\nin\n" << after;
    EXPECT_NE(after.find(WrittenText("Language=1\n")), std::string::npos) << after;
    // The comments at the end are written once, not once more at every save.
    WriteSettings(path, s);
    // Comments that the save puts back itself could pile up; equal text after a second save rules
    // that out.
    EXPECT_EQ(ReadAll(path), after);
}

TEST_F(SettingsFileTest, LinkedFileStaysLinkedAndKeepsItsPermissions) {
    TempDir elsewhere;
    const std::string target = elsewhere.Write("real.ini", "[Settings]\nLanguage=0\n");
    // Narrows the permissions to the owner. A save that creates a new file with default
    // permissions would open it to others, and the check below would notice.
    fs::permissions(ToPath(target), fs::perms::owner_read | fs::perms::owner_write);
    SKIP_UNLESS_LINKED(target, path);
    Settings s;
    s.Language = 2;
    WriteSettings(path, s);
    // The new text has to replace the file the link leads to. Replacing the link itself would
    // leave real.ini with its old content, which is why the settings are read back through target.
    EXPECT_TRUE(fs::is_symlink(ToPath(path)));
    Settings back;
    ASSERT_TRUE(ReadSettings(target, back).ok);
    EXPECT_EQ(back.Language, 2);
#ifndef _WIN32
    // Windows has no permission bits that the save could lose.
    EXPECT_EQ(fs::status(ToPath(target)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    EXPECT_EQ(Listing(elsewhere.Folder()), std::vector<std::string>{"real.ini"});
}

TEST_F(SettingsFileTest, FailedSaveLeavesTheOldFileWhole) {
    TmpfsMount mount(dir.Folder(), "size=64k");
    SKIP_UNLESS_MOUNTED(mount);
    WriteAll(path, kFullFile);
    // Fill the small file system to the last block.
    {
        // The inner block closes the filler before the save is tried. The loop has no other way
        // out than the FileError of a full disk, which comes soon: 64k holds at most sixteen
        // blocks of 4096 bytes.
        File filler(dir.Path("filler"), File::Mode::Create);
        const std::string block(4096, 'x');
        try {
            for (;;)
                filler.Write(block.data(), block.size());
        } catch (const FileError&) {
        }
    }
    Settings s;
    // Differs from the 2 in kFullFile. Unchanged settings would not be written at all, and then
    // there would be no failure to observe.
    s.Language = 1;
    EXPECT_THROW(WriteSettings(path, s), FileError);
    EXPECT_EQ(ReadAll(path), kFullFile);
    // Only the two files made by the test remain, so the half-written new text was removed again.
    EXPECT_EQ(Listing(dir.Folder()), (std::vector<std::string>{kName, "filler"}));
}

TEST_F(SettingsFileTest, SaveToAReadOnlyFileSystemRaisesAndChangesNothing) {
    TmpfsMount mount(dir.Folder(), "size=64k");
    SKIP_UNLESS_MOUNTED(mount);
    WriteAll(path, kFullFile);
    ASSERT_TRUE(mount.MakeReadOnly());
    Settings s;
    EXPECT_THROW(WriteSettings(path, s), FileError);
    EXPECT_EQ(ReadAll(path), kFullFile);
}

// The same failures on any system, through the file layer's fault hook.
TEST_F(SettingsFileTest, DiskFailuresWithoutMountsLeaveTheOldFileWhole) {
    struct Case {
        const char* label;
        FileOperation operation;
        const char* suffix;
        int code;
    };
    // The new text is written as a new file whose operations name the settings file itself;
    // the first opening and closing of that name are the reading of the old text.
    const Case cases[] = {
        {"read-only folder", FileOperation::Open, "Settings.ini", EROFS},
        {"full disk", FileOperation::Write, "Settings.ini", ENOSPC},
        {"delayed write error", FileOperation::Close, "Settings.ini", EIO},
        {"cannot be renamed", FileOperation::Rename, "Settings.ini", EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteAll(path, kFullFile);
        // Counts matching calls within one case and starts again at 0 for the next, because each
        // save begins by reading the old text.
        int seen = 0;
        // The hook answers 0 to let an operation go on and an error code to make it fail. It
        // captures c and seen by reference, so it must not stay installed beyond this pass of the
        // loop.
        SetFileFaultHook([&c, &seen](FileOperation op, const std::string& p, std::int64_t) {
            if (op != c.operation || !p.ends_with(c.suffix))
                return 0;
            const bool reading = op == FileOperation::Open || op == FileOperation::Close;
            // For Open and Close the first match belongs to the reading and passes: the first Open
            // gives 0, the second EROFS. For Write and Rename the test of reading is false, seen
            // is not counted, and the first match fails already.
            return reading && ++seen == 1 ? 0 : c.code;
        });
        // Removes the hook at the end of the pass, also when an exception leaves it early. Being
        // declared after seen, it is destroyed first, so the hook is gone before the counter it
        // refers to.
        struct Unhook {
            ~Unhook() { SetFileFaultHook({}); }
        } unhook;
        Settings s;
        s.Language = 1;
        EXPECT_THROW(WriteSettings(path, s), FileError);
        EXPECT_EQ(ReadAll(path), kFullFile);
        EXPECT_EQ(Listing(dir.Folder()), std::vector<std::string>{kName}) << "no temporary left";
    }
}

TEST(SettingsWriteTest, FolderThatRefusesTheTestFileFailsWithoutMounts) {
    TempDir program, user;
    WriteAll(program.Path(kName), kFullFile);
    WriteAll(user.Path(kName), "[Settings]\nLanguage=1\n");
    for (const auto operation : {FileOperation::Open, FileOperation::Write, FileOperation::Close}) {
        FileFaults faults;
        // The fault is tied to the full path of one chk.tmp, so the same operation still works in
        // the user folder, as the check there shows.
        faults.Fail(operation, program.Folder() + "chk.tmp", EROFS);
        EXPECT_FALSE(CanWriteToDirectory(program.Folder()));
        EXPECT_TRUE(CanWriteToDirectory(user.Folder()));
        // A file beside the program in a folder that cannot be written ends the search.
        EXPECT_EQ(FindSettingsFolder(kName, program.Folder(), user.Folder()), std::nullopt);
        // When Write or Close fails, the test file has already been created; it must be gone here
        // all the same.
        EXPECT_EQ(Listing(program.Folder()), std::vector<std::string>{kName});
    }
    FileFaults faults;
    faults.Fail(FileOperation::Open, user.Folder() + "chk.tmp", EROFS);
    // With no program folder given, the per-user file is the only candidate, and its folder has to
    // pass the write test as well.
    EXPECT_EQ(FindSettingsFolder(kName, "", user.Folder()), std::nullopt);
}

#ifndef _WIN32

// A settings file that is no regular file, or far too large: reading it must neither wait for
// ever (a FIFO) nor fill the memory (/dev/zero); it says why and changes nothing.
enum class OddSettings { Fifo, LinkToZero, TooLarge, BrokenLink };

// Each kind is put under the settings file's own name. The expectations are the same for the four
// of them, so a new kind needs only an enumerator, a branch in the switch and an entry in the list
// of values.
class OddSettingsFileTest : public ::testing::TestWithParam<OddSettings> {};

TEST_P(OddSettingsFileTest, IsFoundButNotReadAndSaysWhy) {
    TempDir program;
    const std::string path = program.Path(kName);
    switch (GetParam()) {
    case OddSettings::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        break;
    case OddSettings::LinkToZero:
        fs::create_symlink("/dev/zero", ToPath(path));
        break;
    case OddSettings::TooLarge:
        WriteAll(path, "[Settings]\nLanguage=2\n");
        // Growing the file to one byte over the limit keeps its valid first lines. The size alone
        // must cause the refusal, and Language staying at 1 shows that those lines were not
        // applied.
        fs::resize_file(ToPath(path), kMaxConfigFileBytes + 1);
        break;
    case OddSettings::BrokenLink:
        fs::create_symlink(ToPath(program.Path("nowhere.ini")), ToPath(path));
        break;
    }
    Settings s;
    s.Language = 1;
    const LoadSettingsResult r = LoadSettings(kName, program.Folder(), "", s);
    // Even a link that leads nowhere counts as found, so the user hears of it. A folder of that
    // name, by contrast, is passed over by the search.
    EXPECT_TRUE(r.found);
    // Set here because the content could not be read at all; a file that was read but then refused
    // for one of its lines leaves it false.
    EXPECT_TRUE(r.unreadable);
    EXPECT_NE(r.error.find(path), std::string::npos) << r.error;
    EXPECT_EQ(s.Language, 1);
    // Nor does a save write anything through it.
    EXPECT_THROW(WriteSettings(path, Settings{}), FileError);
    // Matters for the broken link: opening it for writing with creation allowed would make the
    // file it points to.
    EXPECT_FALSE(fs::exists(ToPath(program.Path("nowhere.ini"))));
}

INSTANTIATE_TEST_SUITE_P(Kinds, OddSettingsFileTest,
                         ::testing::Values(OddSettings::Fifo, OddSettings::LinkToZero,
                                           OddSettings::TooLarge, OddSettings::BrokenLink));

// A link to something that is no regular file (a device, as a link to /dev/null would be;
// a FIFO stands in for it here) keeps what it leads to: the save is refused with a message.
TEST_F(SettingsFileTest, LinkToSomethingThatIsNoRegularFileIsNotSavedThrough) {
    TempDir elsewhere;
    const std::string fifo = elsewhere.Path("device");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_symlink(ToPath(fifo), ToPath(path));
    try {
        WriteSettings(path, Settings{});
        FAIL() << "saved through a link to a FIFO";
    } catch (const FileError& error) {
        // The error names the settings file the user knows, not the target the link leads to.
        EXPECT_EQ(error.Path(), path);
    }
    EXPECT_TRUE(fs::is_symlink(ToPath(path)));
    // The target must still be a FIFO. Renaming a new file over it would have replaced it with a
    // regular file.
    EXPECT_TRUE(fs::is_fifo(ToPath(fifo)));
    EXPECT_EQ(Listing(dir.Folder()), std::vector<std::string>{kName});
}

// A link left under the name the save used to write its new text under is never followed.
TEST_F(SettingsFileTest, ALinkBesideTheFileIsNotWrittenThrough) {
    TempDir elsewhere;
    const std::string victim = elsewhere.Write("victim", "keep me");
    WriteAll(path, kFullFile);
    // Lies beside the settings file under a name that a save could pick for its new text. Writing
    // through it would change a file in another folder.
    fs::create_symlink(ToPath(victim), ToPath(path + ".tmp"));
    Settings s;
    s.Language = 1;
    WriteSettings(path, s);
    EXPECT_EQ(ReadAll(victim), "keep me");
    Settings back;
    ASSERT_TRUE(ReadSettings(path, back).ok);
    // The stray link must not block the save either; the new value has to arrive in the settings
    // file.
    EXPECT_EQ(back.Language, 1);
}

// The write test neither waits on a FIFO under its name nor leaves it.
TEST(SettingsWriteTest, FifoUnderTheTestNameIsReplacedNotOpened) {
    TempDir dir;
    // Opening a FIFO for writing normally waits until someone reads from it, so a write test that
    // opened the name as it stands would hang here instead of failing.
    ASSERT_EQ(::mkfifo(dir.Path("chk.tmp").c_str(), 0644), 0);
    EXPECT_TRUE(CanWriteToDirectory(dir.Folder()));
    EXPECT_TRUE(Listing(dir.Folder()).empty());
}

#endif

} // namespace
} // namespace trevo
