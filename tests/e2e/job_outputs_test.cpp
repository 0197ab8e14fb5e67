// What a join started from the window's command line leaves beside its first file, run as a
// real process with the settings of the Settings page: a LOFx takes the place of the LOF and
// LOFi of its name, and a missing file to join is refused with nothing but the log written,
// which says why.
#include "process_runner.h"
#include "temp_dir.h"

#include "formats/lof_format.h"
#include "log_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

// The delivered settings with the LOFx and log boxes as given.
std::string Settings(bool lofx, bool log) {
    std::string text = DeliveredSettings();
    text = std::regex_replace(text, std::regex("GenerateLOFx=[^\\r\\n]*"),
                              std::string("GenerateLOFx=") + (lofx ? "-1" : "0"));
    return std::regex_replace(text, std::regex("GenerateLog=[^\\r\\n]*"),
                              std::string("GenerateLog=") + (log ? "-1" : "0"));
}

struct Scene {
    TempDir dir;
    std::string program = dir.Path("prog");
    std::string data = dir.Path("data");

    Scene() { fs::create_directories(data); }
    std::string Data(const std::string& name) const { return data + "/" + name; }
    ProcessResult Join(const Names& files, bool lofx, bool log) {
        if (fs::exists(program))
            WriteAll(program + "/Settings.ini", Settings(lofx, log));
        else
            MakeProgramFolder(program, Settings(lofx, log));
        Names args{"join"};
        for (const std::string& name : files)
            args.push_back(Data(name));
        return RunProgram(program, args, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    }
    Names Listing() const {
        Names names;
        for (const auto& e : fs::directory_iterator(data))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct JoinCase {
    const char* label;
    // What lies in the data folder before the join: files, and joins run before it.
    std::function<void(Scene&)> before;
    Names files; // joined, in this order
    bool lofx;
    bool log;
    int status;
    Names left;          // the data folder afterwards
    Names logMessages;   // of a.txt.lof.log, "DATA/" standing for the folder; none: no check
    std::size_t entries; // in the set left (a.txt.lofx, else a.txt.lofi); 0: none
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.label;
}

std::string InFolder(const std::string& text, const std::string& folder) {
    return std::regex_replace(text, std::regex("DATA/"), folder + "/");
}

class WindowJoin : public ::testing::TestWithParam<JoinCase> {};

TEST_P(WindowJoin, LeavesTheSetOfItsSettingsOrOnlyItsLog) {
    const JoinCase& c = GetParam();
    Scene scene;
    WriteAll(scene.Data("a.txt"), "abc");
    WriteAll(scene.Data("b.bin"), "defgh");
    if (c.before)
        c.before(scene);
    const ProcessResult r = scene.Join(c.files, c.lofx, c.log);
    ASSERT_TRUE(r.exited) << r.errorText;
    EXPECT_EQ(r.status, c.status) << r.errorText;
    EXPECT_EQ(scene.Listing(), c.left);
    if (!c.logMessages.empty()) {
        Names expected;
        for (const std::string& line : c.logMessages)
            expected.push_back(InFolder(line, scene.data));
        EXPECT_EQ(LogMessages(scene.Data("a.txt.lof.log")), expected);
    }
    if (c.entries > 0) {
        const std::string set = scene.Data(c.lofx ? "a.txt.lofx" : "a.txt.lofi");
        const std::string bytes = ReadAll(set);
        const std::size_t indexBytes =
            c.lofx ? static_cast<std::size_t>(static_cast<unsigned char>(bytes[bytes.size() - 8]))
                   : bytes.size();
        const std::string index =
            c.lofx ? bytes.substr(bytes.size() - 8 - indexBytes, indexBytes) : bytes;
        EXPECT_EQ(ReadIndexBytes(index).size(), c.entries);
    }
}

const JoinCase kJoinCases[] = {
    // Joined once as LOF and LOFi, then with "Generate LOFx": only the LOFx is left, so the
    // earlier index cannot be taken for the set.
    {"LofxAfterThePair",
     [](Scene& s) {
         const ProcessResult first = s.Join({"b.bin"}, false, false);
         ASSERT_EQ(first.status, 0) << first.errorText;
         fs::rename(s.Data("b.bin.lof"), s.Data("a.txt.lof"));
         fs::rename(s.Data("b.bin.lofi"), s.Data("a.txt.lofi"));
     },
     {"a.txt", "b.bin"},
     true,
     false,
     0,
     {"a.txt", "a.txt.lofx", "b.bin"},
     {},
     2},
    {"LofxWithoutAnEarlierPair",
     {},
     {"a.txt", "b.bin"},
     true,
     false,
     0,
     {"a.txt", "a.txt.lofx", "b.bin"},
     {},
     2},
    // The pair of a plain join leaves an earlier LOFx alone: it is not one of its names.
    {"PairBesideAnEarlierLofx",
     [](Scene& s) { ASSERT_EQ(s.Join({"a.txt"}, true, false).status, 0); },
     {"a.txt", "b.bin"},
     false,
     false,
     0,
     {"a.txt", "a.txt.lof", "a.txt.lofi", "a.txt.lofx", "b.bin"},
     {},
     2},
    // A missing file: nothing is written but the log, which says why the join did not start.
    {"MissingFileWithLog",
     {},
     {"a.txt", "gone.txt"},
     false,
     true,
     2,
     {"a.txt", "a.txt.lof.log", "b.bin"},
     {"Start creating DATA/a.txt.lof", "DATA/gone.txt: No such file or directory"},
     0},
    {"MissingFileWithLogForALofx",
     {},
     {"a.txt", "gone.txt"},
     true,
     true,
     2,
     {"a.txt", "a.txt.lof.log", "b.bin"},
     {"Start creating DATA/a.txt.lof", "DATA/gone.txt: No such file or directory"},
     0},
    {"MissingFileWithoutLog",
     {},
     {"a.txt", "gone.txt"},
     false,
     false,
     2,
     {"a.txt", "b.bin"},
     {},
     0},
};

INSTANTIATE_TEST_SUITE_P(Settings, WindowJoin, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace trevo::test
