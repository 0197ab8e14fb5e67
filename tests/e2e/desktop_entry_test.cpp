// The association as the desktop uses it: a .lofx opened from a file manager runs the Exec
// line of the desktop entry that registering wrote, and the program shows the set. A
// termination signal then ends the program through its window's close, which saves the
// settings the test reads back.
#include "process_runner.h"

#include "desktop_entry_reader.h"
#include "desktop_folders.h"
#include "lof_fixtures.h"
#include "run_command.h"
#include "temp_dir.h"

#include "desktop/associations.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace trevo::test {
namespace {

// The value of a key in Settings.ini, or "" when it is not there.
std::string IniValue(const std::string& text, const std::string& key) {
    const std::string start = "\n" + key + "=";
    const std::size_t at = text.find(start);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + start.size();
    return text.substr(from, text.find('\n', from) - from);
}

class DesktopEntry : public ::testing::Test {
  protected:
    DesktopFolders desktop;
    TempDir& dir = desktop.dir;
};

TEST_F(DesktopEntry, OpeningALofxRunsTheProgramThatShowsTheSet) {
    // A program folder whose name needs the Exec line's quoting.
    const std::string program = dir.Path("my \"Trevo\" $programs");
    MakeProgramFolder(program, "[Settings]\nActiveTab=0\nActiveTabSplit=1\n");
    ASSERT_EQ(MakeSystemAssociations({program + "/trevo", program + "/"})->Register(),
              AssociationOutcome{});
    const std::string lofx =
        WriteLofx(dir, "holiday photos.lofx", BuildLofSet({Hashed("a.txt", "abc")}));

    // What a file manager does: the file's type, the type's default application, its Exec
    // line with %f replaced by the file.
    ASSERT_EQ(RunCommand({"xdg-mime", "query", "filetype", lofx}).output,
              "application/x-trevo-lofx");
    const std::string application =
        RunCommand({"xdg-mime", "query", "default", "application/x-trevo-lofx"}).output;
    ASSERT_EQ(application, "trevo.desktop");
    const auto exec =
        DesktopEntryValue(ReadAll(dir.Path("data") + "/applications/" + application), "Exec");
    ASSERT_TRUE(exec);
    std::vector<std::string> argv = ParseExec(*exec);
    for (std::string& argument : argv)
        if (argument == "%f")
            argument = lofx;
    ASSERT_EQ(argv, (std::vector<std::string>{program + "/trevo", "loadlofi", lofx}))
        << "Exec=" << *exec;

    BackgroundProcess trevo(argv);
    ASSERT_TRUE(trevo.WaitUntilCatching(SIGTERM, 20s)) << "the program never started";
    trevo.Signal(SIGTERM);
    const ProcessResult r = trevo.Wait(20s);
    ASSERT_TRUE(r.exited) << "the program did not end on SIGTERM";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errorText, "") << "the set loaded without a message";
    // The command selected the Split page and its LOF page, and the close saved them.
    const std::string settings = ReadAll(program + "/Settings.ini");
    EXPECT_EQ(IniValue(settings, "ActiveTab"), "1") << settings;
    EXPECT_EQ(IniValue(settings, "ActiveTabSplit"), "0") << settings;
}

} // namespace
} // namespace trevo::test
