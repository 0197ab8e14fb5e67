// The associations on a freedesktop system, with XDG_DATA_HOME and XDG_CONFIG_HOME in a
// temporary folder: xdg-mime's answers after registering, the Exec line read back by the
// launchers' rules for desktop files, unregistering that leaves other entries alone,
// read-only and full folders, and the default folders below HOME.
#include "desktop/associations.h"

#include "desktop_entry_reader.h"
#include "desktop_folders.h"
#include "run_command.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

namespace fs = std::filesystem;

// Has to be a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper and the test would run on. The argument is evaluated more than once,
// so pass a plain variable.
#define SKIP_UNLESS_MOUNTED(m)                                                                     \
    if (!(m).Mounted())                                                                            \
    GTEST_SKIP() << "cannot mount a tmpfs here (" << (m).Error()                                   \
                 << "); run as root with mount rights to test read-only and full folders"

// The two icons differ in one letter, which is enough to notice when they are installed under each
// other's names.
const std::string kLofiIcon = "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- i --></svg>\n";
const std::string kLofxIcon = "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- x --></svg>\n";

// The path helpers spell out where each file belongs, independently of the code under test, so a
// file written elsewhere shows up as missing. The queries run the real xdg-mime and see what the
// desktop would see.
class FreedesktopAssociationTest : public ::testing::Test {
  protected:
    std::string DataHome() const { return desktop_.DataHome(); }
    std::string ConfigHome() const { return desktop_.ConfigHome(); }
    std::string PackageFile() const { return DataHome() + "/mime/packages/trevo-lofix.xml"; }
    std::string DesktopFile() const { return DataHome() + "/applications/trevo.desktop"; }
    std::string IconFile(const std::string& type) const {
        return DataHome() + "/icons/hicolor/scalable/mimetypes/application-x-trevo-" + type +
               ".svg";
    }
    std::string MimeAppsFile() const { return ConfigHome() + "/mimeapps.list"; }

    // A program folder with an executable "trevo" and the two icons beside it.
    ProgramLocation MakeProgram(const std::string& folderName) const {
        // The folder keeps its trailing slash, as RunningProgram() gives it, so file names can be
        // appended directly.
        const std::string folder = dir_.Path(folderName) + "/";
        fs::create_directories(folder);
        const ProgramLocation program{folder + "trevo", folder};
        WriteAll(program.path, "#!/bin/sh\nexit 0\n");
        // Read, write and execute for the owner, read and execute for the others, since a newly
        // written file is not executable by itself.
        fs::permissions(program.path, fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
        WriteAll(folder + "lofi.svg", kLofiIcon);
        WriteAll(folder + "lofx.svg", kLofxIcon);
        return program;
    }

    // mimeapps.list is left out on purpose: it is shared with other programs, so unregistering may
    // delete it only in some cases, which have their own tests.
    std::vector<std::string> OurFiles() const {
        return {PackageFile(), DesktopFile(), IconFile("lofi"), IconFile("lofx")};
    }

    // The file must exist for xdg-mime to look at it. It is empty, so the answer can rest only on
    // its name.
    std::string QueryType(const std::string& fileName) const {
        const std::string file = dir_.Write(fileName, "");
        return RunCommand({"xdg-mime", "query", "filetype", file}).output;
    }
    // The answer is empty when no default is set, which is what the tests expect after
    // unregistering.
    std::string QueryDefault(const std::string& mimeType) const {
        return RunCommand({"xdg-mime", "query", "default", mimeType}).output;
    }

    DesktopFolders desktop_;
    // Refers into desktop_, so it must stay declared after it: members are initialized in the
    // order of their declaration.
    TempDir& dir_ = desktop_.dir;
};

// A default-constructed outcome is what success looks like. Comparing with the whole object, and
// not just its result, prints the full outcome's mismatch as one failure.
const AssociationOutcome kDone{};

TEST_F(FreedesktopAssociationTest, RunningProgramIsThisExecutable) {
    const ProgramLocation program = RunningProgram();
    EXPECT_EQ(fs::path(program.path).filename(), "trevo_core_tests");
    // The folder is the path up to and including its last slash, so "/x/trevo_core_tests" gives
    // "/x/".
    EXPECT_EQ(program.folder, program.path.substr(0, program.path.rfind('/') + 1));
}

// Follows a registration from the outside inwards: first what xdg-mime answers for files and
// types, then the files that make it answer so.
TEST_F(FreedesktopAssociationTest, RegisterMakesBothTypesOpenWithTrevo) {
    const ProgramLocation program = MakeProgram("bin");
    ASSERT_EQ(MakeSystemAssociations(program)->Register(), kDone);

    EXPECT_EQ(QueryType("some.lofi"), "application/x-trevo-lofi");
    EXPECT_EQ(QueryType("some.lofx"), "application/x-trevo-lofx");
    // Names in capitals must be recognized as well, since files often come from systems that do
    // not distinguish case.
    EXPECT_EQ(QueryType("UPPER.LOFX"), "application/x-trevo-lofx");
    EXPECT_EQ(QueryDefault("application/x-trevo-lofi"), "trevo.desktop");
    EXPECT_EQ(QueryDefault("application/x-trevo-lofx"), "trevo.desktop");
    // The defaults are the user's choice in mimeapps.list, not only a cache entry.
    const std::string mimeApps = ReadAll(MimeAppsFile());
    // The line breaks on both sides make this match a complete line, so a longer value or a list
    // with further programs would not pass.
    EXPECT_NE(mimeApps.find("\napplication/x-trevo-lofi=trevo.desktop\n"), std::string::npos);
    EXPECT_NE(mimeApps.find("\napplication/x-trevo-lofx=trevo.desktop\n"), std::string::npos);

    EXPECT_EQ(ReadAll(IconFile("lofi")), kLofiIcon);
    EXPECT_EQ(ReadAll(IconFile("lofx")), kLofxIcon);
    const std::string entry = ReadAll(DesktopFile());
    EXPECT_EQ(DesktopEntryValue(entry, "MimeType"),
              "application/x-trevo-lofi;application/x-trevo-lofx;");
    EXPECT_EQ(DesktopEntryValue(entry, "Type"), "Application");
    // The update tools ran: the mime database and the desktop cache know the types.
    EXPECT_TRUE(fs::exists(DataHome() + "/mime/mime.cache"));
    EXPECT_NE(
        ReadAll(DataHome() + "/applications/mimeinfo.cache").find("application/x-trevo-lofx="),
        std::string::npos);

    // Registering again over a registration is harmless and leaves no temporary files.
    ASSERT_EQ(MakeSystemAssociations(program)->Register(), kDone);
    // The second registration writes over the files of the first, and the default must survive
    // that.
    EXPECT_EQ(QueryDefault("application/x-trevo-lofi"), "trevo.desktop");
    for (const auto& entry : fs::directory_iterator(DataHome() + "/applications"))
        EXPECT_EQ(entry.path().filename().string().find(".XXXXXX"), std::string::npos);
}

// Program folders whose names need the Exec line's quoting and escapes.
class ExecLineTest : public FreedesktopAssociationTest,
                     public ::testing::WithParamInterface<std::string> {};

// Registering escapes the path and ParseExec undoes it by the desktop files' rules. The result
// must be exactly three arguments, so a space that splits the path or a quote that swallows
// "loadlofi" is noticed. "%f" stays as it is, because only a launcher replaces it.
TEST_P(ExecLineTest, GivesTheProgramPathBack) {
    const ProgramLocation program = MakeProgram(GetParam());
    ASSERT_EQ(MakeSystemAssociations(program)->Register(), kDone);
    const std::string entry = ReadAll(DesktopFile());
    const auto exec = DesktopEntryValue(entry, "Exec");
    // The value is dereferenced below, so a missing Exec key has to end the test here.
    ASSERT_TRUE(exec);
    EXPECT_EQ(ParseExec(*exec), (std::vector<std::string>{program.path, "loadlofi", "%f"}))
        << "Exec=" << *exec;

    // Stands after the round trip on purpose: that has been checked already when the validator is
    // absent, although the test is then reported as skipped.
    if (!ProgramExists("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed; the file was not validated";
    const CommandResult check = RunCommand({"desktop-file-validate", DesktopFile()});
    EXPECT_EQ(check.status, 0) << check.output;
    // The validator can print warnings and still end with status 0, so its output has to be empty
    // as well.
    EXPECT_EQ(check.output, "");
}

// Each name strikes a different rule: spaces and shell characters need quotes; the double quote,
// backslash, dollar sign and backtick need escapes even inside them; a percent sign would start a
// field code; the tab and the Greek letters must come through unchanged.
INSTANTIATE_TEST_SUITE_P(Folders, ExecLineTest,
                         ::testing::Values("plain", "my programs", "say \"hi\" there",
                                           "it's (a) ~test; & | < > * ? #", R"(back\slash)",
                                           "$HOME and `id` at 100%", "tab\tin name",
                                           "\xCE\xA4\xCF\x81\xCE\xAD\xCE\xB2\xCE\xBF \"1\""));

// Everything the user had is written before registering and compared byte for byte after
// unregistering, so that even a reordered section or a lost blank line counts as damage.
TEST_F(FreedesktopAssociationTest, UnregisterRemovesOurFilesAndLeavesOthersAlone) {
    // What the user had before: other defaults and associations, another program's entry.
    const std::string mimeApps = "[Added Associations]\n"
                                 "text/plain=gedit.desktop;\n"
                                 "\n"
                                 "[Default Applications]\n"
                                 "text/plain=other.desktop\n"
                                 "image/png=other.desktop;\n";
    // The fixture does not create the data and config folders, so a test that puts files there
    // first has to make them.
    fs::create_directories(ConfigHome());
    WriteAll(MimeAppsFile(), mimeApps);
    const std::string otherEntry = "[Desktop Entry]\nType=Application\nName=Other\n"
                                   "Exec=other %f\nMimeType=text/plain;\n";
    fs::create_directories(DataHome() + "/applications");
    WriteAll(DataHome() + "/applications/other.desktop", otherEntry);

    const auto backend = MakeSystemAssociations(MakeProgram("bin"));
    ASSERT_EQ(backend->Register(), kDone);
    // Without this check the test could pass for the wrong reason: had registering done nothing,
    // there would be nothing left over to find.
    ASSERT_EQ(QueryDefault("application/x-trevo-lofx"), "trevo.desktop");
    EXPECT_EQ(backend->Unregister(), kDone);

    for (const std::string& file : OurFiles())
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_EQ(ReadAll(MimeAppsFile()), mimeApps);
    EXPECT_EQ(ReadAll(DataHome() + "/applications/other.desktop"), otherEntry);
    EXPECT_NE(QueryType("some.lofi"), "application/x-trevo-lofi");
    EXPECT_EQ(QueryDefault("application/x-trevo-lofi"), "");
    // The cache must have been rebuilt after the desktop entry was deleted; a stale one would go
    // on naming a program that is no longer registered.
    EXPECT_EQ(ReadAll(DataHome() + "/applications/mimeinfo.cache").find("trevo"),
              std::string::npos);
}

// The counterpart of the test before: here no list existed, so none may stay behind, not even an
// empty one.
TEST_F(FreedesktopAssociationTest, UnregisterRemovesTheMimeAppsListThatRegisteringMade) {
    const auto backend = MakeSystemAssociations(MakeProgram("bin"));
    ASSERT_EQ(backend->Register(), kDone);
    ASSERT_TRUE(fs::exists(MimeAppsFile()));
    EXPECT_EQ(backend->Unregister(), kDone);
    EXPECT_FALSE(fs::exists(MimeAppsFile()));
}

// Not even the folders may appear, so unregistering has to find out that there is nothing to
// remove before it creates or updates anything.
TEST_F(FreedesktopAssociationTest, UnregisterWithNothingRegisteredSucceedsAndWritesNothing) {
    EXPECT_EQ(MakeSystemAssociations(MakeProgram("bin"))->Unregister(), kDone);
    EXPECT_FALSE(fs::exists(DataHome()));
    EXPECT_FALSE(fs::exists(ConfigHome()));
}

TEST_F(FreedesktopAssociationTest, MissingIconStopsBeforeAnythingIsWritten) {
    const ProgramLocation program = MakeProgram("bin");
    // One icon is still there, so this also shows that both are read before the first file is
    // written; otherwise half a registration would be left.
    fs::remove(program.folder + "lofx.svg");
    const AssociationOutcome outcome = MakeSystemAssociations(program)->Register();
    EXPECT_EQ(outcome.result, AssociationResult::Failed);
    EXPECT_EQ(outcome.errorText, program.folder + "lofx.svg: No such file or directory");
    EXPECT_FALSE(fs::exists(DataHome()));
}

// A read-only data or config folder: registering cannot write there.
class ReadOnlyFolderTest : public FreedesktopAssociationTest,
                           public ::testing::WithParamInterface<std::string> {};

TEST_P(ReadOnlyFolderTest, RegisterCannotWrite) {
    const ProgramLocation program = MakeProgram("bin");
    // A mount is used because permission bits do not hold back root, and mounting usually needs
    // root. The program folder lies outside the mount and stays readable.
    TmpfsMount mount(dir_.Path(GetParam()), {}, true);
    SKIP_UNLESS_MOUNTED(mount);
    // The folder that could not be written is named, for a message about the user's own files.
    const AssociationOutcome outcome = MakeSystemAssociations(program)->Register();
    EXPECT_EQ(outcome.result, AssociationResult::CannotWrite);
    // Only the beginning is compared, because the folder named may be one further down, such as
    // the one for the packages.
    EXPECT_EQ(outcome.folder.rfind(dir_.Path(GetParam()), 0), 0u) << outcome.folder;
}

INSTANTIATE_TEST_SUITE_P(Folders, ReadOnlyFolderTest, ::testing::Values("data", "config"));

// The order matters: the folder is mounted writable, filled by registering, and only then made
// read-only, so that unregistering meets files it cannot delete.
TEST_F(FreedesktopAssociationTest, UnregisterFromAReadOnlyFolderCannotWrite) {
    const auto backend = MakeSystemAssociations(MakeProgram("bin"));
    TmpfsMount mount(DataHome());
    SKIP_UNLESS_MOUNTED(mount);
    ASSERT_EQ(backend->Register(), kDone);
    ASSERT_TRUE(mount.MakeReadOnly());
    const AssociationOutcome outcome = backend->Unregister();
    EXPECT_EQ(outcome.result, AssociationResult::CannotWrite);
    EXPECT_EQ(outcome.folder.rfind(DataHome(), 0), 0u) << outcome.folder;
    for (const std::string& file : OurFiles())
        EXPECT_TRUE(fs::exists(file)) << file;
}

// Differs from the test before only in that nothing was registered: with nothing to delete, no
// write is needed, and a read-only folder is no error.
TEST_F(FreedesktopAssociationTest, UnregisterWithNothingInAReadOnlyFolderSucceeds) {
    TmpfsMount mount(DataHome(), {}, true);
    SKIP_UNLESS_MOUNTED(mount);
    EXPECT_EQ(MakeSystemAssociations(MakeProgram("bin"))->Unregister(), kDone);
}

TEST_F(FreedesktopAssociationTest, FullFolderFailsWithTheErrorAndLeavesNoPartialFile) {
    // One page: the package file takes it, so the desktop entry can be created but not
    // filled.
    const auto backend = MakeSystemAssociations(MakeProgram("bin"));
    // The result depends on the size of the package file and on its being written before the
    // desktop entry. Changing either can move the point where space runs out, and the expected
    // path below with it.
    TmpfsMount mount(DataHome(), "size=4k");
    SKIP_UNLESS_MOUNTED(mount);
    const AssociationOutcome outcome = backend->Register();
    EXPECT_EQ(outcome.result, AssociationResult::Failed);
    EXPECT_EQ(outcome.errorText, DesktopFile() + ": No space left on device");
    // What was completed before the failure stays; there is no rollback. Only the file that could
    // not be filled is removed again, which is why its folder exists but is empty.
    EXPECT_TRUE(fs::exists(PackageFile()));
    EXPECT_TRUE(fs::is_empty(DataHome() + "/applications"));
}

struct HomeCase {
    const char* label;
    // Unset and empty are different states of an environment variable, so the optional keeps them
    // apart: nullopt removes the variable, while "" sets it to nothing.
    std::optional<std::string> dataHome; // nullopt: unset
    std::optional<std::string> configHome;
};

void PrintTo(const HomeCase& c, std::ostream* os) {
    *os << c.label;
}

// Without usable XDG variables the files go below HOME, as the XDG Base Directory rules say.
class DefaultFoldersTest : public FreedesktopAssociationTest,
                           public ::testing::WithParamInterface<HomeCase> {};

TEST_P(DefaultFoldersTest, AreBelowHome) {
    const HomeCase& c = GetParam();
    // Overrides the folders the fixture had set. HOME has to point into the temporary folder
    // before anything is registered, or the test would write into the real home folder.
    desktop_.Set("XDG_DATA_HOME", c.dataHome);
    desktop_.Set("XDG_CONFIG_HOME", c.configHome);
    const std::string home = dir_.Path("home");
    desktop_.Set("HOME", home);

    ASSERT_EQ(MakeSystemAssociations(MakeProgram("bin"))->Register(), kDone);
    EXPECT_TRUE(fs::exists(home + "/.local/share/applications/trevo.desktop"));
    EXPECT_TRUE(fs::exists(home + "/.local/share/mime/packages/trevo-lofix.xml"));
    EXPECT_NE(
        ReadAll(home + "/.config/mimeapps.list").find("application/x-trevo-lofi=trevo.desktop"),
        std::string::npos);
}

// All three must lead to the same place. Relative values count as unusable; if they were followed,
// the files would land below whatever folder the tests were started in.
INSTANTIATE_TEST_SUITE_P(Variables, DefaultFoldersTest,
                         ::testing::Values(HomeCase{"unset", std::nullopt, std::nullopt},
                                           HomeCase{"empty", "", ""},
                                           HomeCase{"relative", "data", "config"}));

} // namespace
} // namespace trevo::test
