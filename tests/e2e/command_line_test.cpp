// The command line, run as a real process: the four command words, the tests each makes
// before it fills the window, the jobs it starts, and the exit status scripts rely on.
#include "process_runner.h"
#include "temp_dir.h"

#include "formats/lof_format.h"
#include "lof_fixtures.h"
#include "platform/platform_text.h"
#include "text/po_catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace trevo::test {
namespace {

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override {
        program = dir.Path("prog");
        data = dir.Path("data");
        out = dir.Path("out");
        fs::create_directories(data);
        fs::create_directories(out);
        fs::create_directories(dir.Path("xdg"));
        MakeProgramFolder(program, DeliveredSettings());
    }
    ProcessResult Run(const std::vector<std::string>& args, std::chrono::milliseconds limit = 20s) {
        return RunProgram(program, args, limit, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    }
    std::string DataFile(const std::string& name, const std::string& bytes) {
        const std::string path = data + "/" + name;
        WriteAll(path, bytes);
        return path;
    }
    std::vector<std::string> Listing(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    std::string program, data, out;
};

TEST_F(CommandLine, RefusedCommandLinesCloseAtOnceWithStatus2AndSayWhy) {
    const std::string file = DataFile("movie.avi", PatternBytes(3000));
    const std::string set = DataFile("set.lofi", "");
    struct Case {
        std::vector<std::string> args;
        std::string reason; // the one line on standard error
    };
    const std::vector<Case> cases = {
        // the command word is compared with its case
        {{"JOIN", file},
         "unknown command 'JOIN': the commands are join, splitlof, splitfile "
         "and loadlofi (trevo --help)"},
        {{"frobnicate", file},
         "unknown command 'frobnicate': the commands are join, splitlof, "
         "splitfile and loadlofi (trevo --help)"},
        {{"join"}, "join needs the files to join: trevo join FILE..."},
        {{"splitfile", "3x", file, out}, "\"3x\" is not a count of parts (decimal digits only)"},
        {{"splitfile", "abc", file, out}, "\"abc\" is not a count of parts (decimal digits only)"},
        {{"splitfile", "3", file, out + "/none"},
         "the output folder " + out + "/none does not exist"},
        {{"splitfile", "3", file, file}, file + " is not a folder"},
        {{"splitfile", "3", data + "/none", out}, data + "/none: No such file or directory"},
        {{"splitfile", "3", data, out}, data + " is a folder, not a file"},
        {{"splitfile", "3"},
         "splitfile needs a count, a file and an output folder: trevo "
         "splitfile N FILE FOLDER"},
        {{"splitlof", file, out}, file + " is neither a LOFi nor a LOFx file"},
        {{"splitlof", data + "/missing.lofi", out},
         data + "/missing.lofi: No such file or directory"},
        {{"splitlof", set, out + "/none/"}, "the output folder " + out + "/none/ does not exist"},
        {{"splitlof", set}, "splitlof needs a set and an output folder: trevo splitlof SET FOLDER"},
        {{"loadlofi", data + "/missing.lofi"}, data + "/missing.lofi: No such file or directory"},
        {{"loadlofi"}, "loadlofi needs a set: trevo loadlofi SET"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.args);
        const std::string shown = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_TRUE(r.exited) << shown;
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.errorText, "Trevo: " + c.reason + "\n") << shown;
    }
    EXPECT_EQ(Listing(data), (std::vector<std::string>{"movie.avi", "set.lofi"}));
    EXPECT_TRUE(Listing(out).empty());
}

TEST_F(CommandLine, JoinOfTwoFilesWritesTheSetBesideTheFirstAndEnds) {
    const std::string a = DataFile("a.txt", "abc");
    const std::string b = DataFile("b.bin", PatternBytes(5000));
    const ProcessResult r = Run({"join", a, b});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(a + ".lof"), "abc" + PatternBytes(5000));
    const auto entries = ReadIndexBytes(ReadAll(a + ".lofi"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].NameText(), "a.txt");
    EXPECT_EQ(entries[0].HashText(), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(entries[1].NameText(), "b.bin");
    EXPECT_EQ(entries[1].FileSize, 5000);
}

#ifndef _WIN32
// Under wine the window shows on a display, where a refused job waits for the user.
TEST_F(CommandLine, JoinOfAMissingFileIsRefusedWithStatus2) {
    const std::string a = DataFile("a.txt", "abc");
    const ProcessResult r = Run({"join", a, data + "/gone.txt"});
    ASSERT_TRUE(r.exited) << "a refused job ends the program when it was started from here";
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(a + ".lof"));
    EXPECT_NE(r.errorText.find("gone.txt"), std::string::npos) << r.errorText;
}
#endif

TEST_F(CommandLine, SplitlofWithMixedCaseIndexExtractsIntoTheFolderGivenWithoutDelimiter) {
    const auto set = BuildLofSet({Hashed("one.txt", "first"), Hashed("two.txt", "second")});
    WriteAll(data + "/set.LoFi", set.index);
    WriteAll(data + "/set.LoF", set.data);
    const ProcessResult r = Run({"splitlof", data + "/set.LoFi", out});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(out + "/[1]one.txt"), "first");
    EXPECT_EQ(ReadAll(out + "/[2]two.txt"), "second");
}

#ifndef _WIN32
// Under wine the window shows on a display, where such a start waits for the user.
// Where nobody can see the window (offscreen, as scripts and servers run it), a start that
// would wait for the user with a message box says why on standard error and ends with
// status 2 (4 when an input does not match what was recorded of it) instead of waiting for
// ever.
TEST_F(CommandLine, RefusedStartsEndTheProgramWithTheirReasonWhereNobodySeesTheWindow) {
    const auto set = BuildLofSet({Hashed("one.txt", "first")});
    WriteAll(data + "/set.lofi", set.index);
    const std::string file = DataFile("data", PatternBytes(100));
    struct Case {
        std::vector<std::string> args;
        std::string reason;
        int status;
    };
    const std::vector<Case> cases{
        {{"splitlof", data + "/set.lofi", out}, "LOF file " + data + "/set.lof not found.", 4},
        {{"splitfile", "99999999999", file, out}, "\"99999999999\" is an invalid integer", 2},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.args, 15s);
        ASSERT_TRUE(r.exited) << c.reason << ": the program waited";
        EXPECT_EQ(r.status, c.status) << c.reason;
        EXPECT_NE(r.errorText.find(c.reason), std::string::npos) << r.errorText;
    }
    EXPECT_TRUE(Listing(out).empty());
}
#endif

#ifndef _WIN32
// Under wine the window shows on a display, where such a start waits for the user.
TEST_F(CommandLine, JoinOfEveryFileRunTwiceIsRefusedTheSecondTimeAndChangesNothing) {
    // "trevo join *": the second time the list holds the first run's outputs.
    DataFile("a.txt", "abc");
    DataFile("b.txt", "defg");
    const auto all = [&] {
        std::vector<std::string> args{"join"};
        for (const auto& name : Listing(data))
            args.push_back(data + "/" + name);
        return args;
    };
    ASSERT_EQ(Run(all()).status, 0);
    const std::string lof = ReadAll(data + "/a.txt.lof");
    const std::string lofi = ReadAll(data + "/a.txt.lofi");

    const ProcessResult r = Run(all(), 15s);
    ASSERT_TRUE(r.exited) << "the program waited on a box nobody sees";
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errorText.find("is one of the files being read"), std::string::npos) << r.errorText;
    EXPECT_EQ(ReadAll(data + "/a.txt.lof"), lof);
    EXPECT_EQ(ReadAll(data + "/a.txt.lofi"), lofi);
}
#endif

TEST_F(CommandLine, FilesNamedLikeQtOptionsAreOrdinaryFiles) {
    // Only the program reads its command line: "-reverse" and "-platform" are names.
    DataFile("a.txt", "abc");
    DataFile("-reverse", "rev");
    DataFile("-platform", "plat");
    const ProcessResult r = RunProgram(program, {"join", "a.txt", "-reverse", "-platform"}, 20s,
                                       {"XDG_DATA_HOME=" + dir.Path("xdg")}, data);
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(data + "/a.txt.lof"), "abcrevplat");
    const auto entries = ReadIndexBytes(ReadAll(data + "/a.txt.lofi"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].NameText(), "-reverse");
    EXPECT_EQ(entries[2].NameText(), "-platform");
}

#ifndef _WIN32
// Windows names are UTF-16: they cannot hold bytes that are no UTF-8.
TEST_F(CommandLine, NamesThatAreNotUtf8KeepTheirBytes) {
    // Latin-1 bytes, as an old archive or a foreign disk may hold them.
    const std::string a = DataFile("caf\xE9.txt", "abc");
    const std::string b = DataFile("na\xEFve.bin", PatternBytes(3000));
    ASSERT_EQ(Run({"join", a, b}).status, 0);
    EXPECT_EQ(ReadAll(a + ".lof"), "abc" + PatternBytes(3000));
    const auto entries = ReadIndexBytes(ReadAll(a + ".lofi"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].NameText(), "na\xEFve.bin");

    ASSERT_EQ(Run({"splitfile", "2", b, out}).status, 0);
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"na\xEFve.bin.001", "na\xEFve.bin.002"}));
    ASSERT_EQ(Run({"splitlof", a + ".lofi", out}).status, 0);
    EXPECT_EQ(ReadAll(out + "/[1]caf\xE9.txt"), "abc");
    // Nothing was written under a name with a replacement character in it.
    for (const auto& folder : {data, out})
        for (const auto& name : Listing(folder))
            EXPECT_EQ(name.find("\xEF\xBF\xBD"), std::string::npos) << name;
}
#endif

TEST_F(CommandLine, ExtractionWithFailedChecksEndsWithStatus4AndSaysWhich) {
    const auto set = BuildLofSet(
        {Hashed("one.txt", "first"), FixtureEntry("two.txt", "second", Md5Of("other bytes"))});
    WriteAll(data + "/set.lofi", set.index);
    WriteAll(data + "/set.lof", set.data);
    WriteAll(program + "/Settings.ini", "[Settings]\nEnableHashing=-1\nGenerateLog=-1\n");
    const ProcessResult r = Run({"splitlof", data + "/set.lofi", out});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 4) << r.errorText;
    const std::string summary = "1 of 2 files failed the check: [2]two.txt.";
    EXPECT_NE(r.errorText.find(summary), std::string::npos) << r.errorText;
    const std::string log = ReadAll(out + "/Extraction.log");
    EXPECT_NE(log.find("] : " + summary + "\r\n["), std::string::npos) << log;
    EXPECT_NE(log.find("] : Split done\r\n"), std::string::npos) << log;
    // Both files are written: the user decides what a failed check means for them.
    EXPECT_EQ(ReadAll(out + "/[2]two.txt"), "second");
}

struct SplitfileCase {
    const char* count;
    std::size_t size;
    std::size_t parts;
};

class Splitfile : public CommandLine, public ::testing::WithParamInterface<SplitfileCase> {};

TEST_P(Splitfile, SplitsIntoEqualPartsWithinTheBounds) {
    const auto [count, size, parts] = GetParam();
    const std::string bytes = PatternBytes(size);
    const std::string file = DataFile("data", bytes);
    const ProcessResult r = Run({"splitfile", count, file, out});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    const auto names = Listing(out);
    ASSERT_EQ(names.size(), parts);
    std::string joined;
    for (const auto& name : names)
        joined += ReadAll(out + "/" + name);
    EXPECT_EQ(joined, bytes);
    EXPECT_EQ(names.front(), "data.001");
}

INSTANTIATE_TEST_SUITE_P(Counts, Splitfile,
                         ::testing::Values(SplitfileCase{"3", 10000, 3}, SplitfileCase{"0", 100, 2},
                                           SplitfileCase{"1", 100, 2},
                                           SplitfileCase{"5000", 10, 10},
                                           SplitfileCase{"5000", 5000, 999}),
                         [](const auto& info) {
                             return "count" + std::string(info.param.count) + "_size" +
                                    std::to_string(info.param.size);
                         });

TEST_F(CommandLine, LoadlofiOpensTheSetAndRunsNoJobEvenWithASurplusArgument) {
    const auto set = BuildLofSet({Hashed("one.txt", "first")});
    WriteAll(data + "/set.lofx", LofxBytes(set));
    const ProcessResult r = Run({"loadlofi", data + "/set.lofx", "surplus"}, 3s);
    EXPECT_FALSE(r.exited) << "the window stays open for the user";
    EXPECT_EQ(r.errorText, "");
    EXPECT_EQ(Listing(data), std::vector<std::string>{"set.lofx"});
}

#ifndef _WIN32
// Locales and their charsets, as POSIX systems have them.
TEST_F(CommandLine, LogIsWrittenInTheCodePageOfANonUtf8Locale) {
    // A Greek locale with its own 8-bit charset, built for this test alone.
    const std::string locales = dir.Path("locales");
    fs::create_directories(locales);
    const std::string build =
        "localedef -i el_GR -f ISO-8859-7 " + locales + "/el_GR.ISO-8859-7 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
        GTEST_SKIP() << "cannot build the el_GR.ISO-8859-7 locale (localedef, locales package)";
    WriteAll(program + "/Settings.ini", "[Settings]\nEnableHashing=0\nGenerateLog=-1\n");
    const std::string file = DataFile("\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF.txt",
                                      "abc"); // αρχείο.txt
    const ProcessResult r = RunProgram(
        program, {"join", file}, 20s,
        {"XDG_DATA_HOME=" + dir.Path("xdg"), "LOCPATH=" + locales, "LC_ALL=el_GR.ISO-8859-7"});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.errorText;
    const std::string log = ReadAll(file + ".lof.log");
    const std::string greekInIso = "\xE1\xF1\xF7\xE5\xDF\xEF.txt";
    EXPECT_NE(log.find("Start creating " + data + "/" + greekInIso + ".lof\r\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("\xCE\xB1"), std::string::npos) << "no UTF-8 left in the log";
}

// ---- A saved language reaches the log of a command-line job ----------------------------------

// Greek text in ISO-8859-7: ASCII stays, the Greek letters and tonos marks (U+0384..U+03CE)
// sit at their code point less 0x2D0. Anything else has no place in these log lines.
std::string GreekToIso8859_7(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        const unsigned cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        EXPECT_TRUE((b & 0xE0u) == 0xC0u && cp >= 0x384 && cp <= 0x3CE) << utf8;
        out.push_back(static_cast<char>(cp - 0x2D0));
    }
    return out;
}

struct GreekLogCase {
    const char* name;
    const char* locale;  // LC_ALL of the program
    const char* charset; // for localedef; nullptr: a locale the system has
    std::string (*encode)(const std::string& utf8);
};

class GreekLog : public CommandLine, public ::testing::WithParamInterface<GreekLogCase> {};

TEST_P(GreekLog, JoinWithTheSavedGreekWritesItsLogInGreek) {
    const GreekLogCase& c = GetParam();
    std::vector<std::string> env{"XDG_DATA_HOME=" + dir.Path("xdg"),
                                 std::string("LC_ALL=") + c.locale};
    if (c.charset) {
        const std::string locales = dir.Path("locales");
        fs::create_directories(locales);
        const std::string build = std::string("localedef -i el_GR -f ") + c.charset + " " +
                                  locales + "/" + c.locale + " >/dev/null 2>&1";
        if (std::system(build.c_str()) != 0)
            GTEST_SKIP() << "cannot build the " << c.locale
                         << " locale (localedef, locales package)";
        env.push_back("LOCPATH=" + locales);
    }
    WriteAll(program + "/Settings.ini",
             "[Settings]\nLanguage=1\nEnableHashing=0\nGenerateLog=-1\n");
    const std::string file = DataFile("a.txt", "abc");
    const ProcessResult r = RunProgram(program, {"join", file}, 20s, env);
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.errorText;

    // The texts as the delivered catalogue has them.
    const auto catalogue = ParsePoCatalogue(ReadAll(program + "/lang/default.el.po"));
    const auto greek = [&](const std::string& name) {
        for (const PoEntry& e : catalogue)
            if (e.Reference == "unit1." + name)
                return c.encode(e.Msgstr);
        ADD_FAILURE() << "no translation of " << name;
        return std::string();
    };
    const std::string log = ReadAll(file + ".lof.log");
    const std::string lines[] = {
        greek("start_creating") + " " + file + ".lof\r\n",
        greek("start_creating_lofi_part_for") + "a.txt",
        greek("lofi_part_for") + "a.txt" + greek("_created") + "\r\n",
        "] : " + greek("join_done") + "\r\n",
    };
    for (const std::string& line : lines)
        EXPECT_NE(log.find(line), std::string::npos) << line << " not in\n" << log;
    EXPECT_EQ(log.find("Join done"), std::string::npos) << "nothing left in English";
}

INSTANTIATE_TEST_SUITE_P(Locales, GreekLog,
                         ::testing::Values(GreekLogCase{"Utf8", "C.UTF-8", nullptr,
                                                        [](const std::string& utf8) {
                                                            return utf8;
                                                        }},
                                           GreekLogCase{"Iso8859_7", "el_GR.ISO-8859-7",
                                                        "ISO-8859-7", GreekToIso8859_7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLine, LogTimesUseTheLocalesTimeSeparator) {
    // Finnish writes the time as 14.03.05.
    const std::string locales = dir.Path("locales");
    fs::create_directories(locales);
    const std::string build =
        "localedef -i fi_FI -f UTF-8 " + locales + "/fi_FI.UTF-8 >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0)
        GTEST_SKIP() << "cannot build the fi_FI.UTF-8 locale (localedef, locales package)";
    WriteAll(program + "/Settings.ini", "[Settings]\nEnableHashing=-1\nGenerateLog=-1\n");
    const std::string file = DataFile("a.txt", "abc");
    const ProcessResult r = RunProgram(
        program, {"join", file}, 20s,
        {"XDG_DATA_HOME=" + dir.Path("xdg"), "LOCPATH=" + locales, "LC_ALL=fi_FI.UTF-8"});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.errorText;
    const std::string log = ReadAll(file + ".lof.log");
    const std::regex line(R"(\[\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.\d{3}\] : [^\r\n]*\r\n)");
    std::size_t lines = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
         ++it)
        ++lines;
    EXPECT_EQ(lines, 8u) << log; // start, two for the hash, four for the parts, done
    EXPECT_NE(log.find("] : Join done\r\n"), std::string::npos) << log;
}

#endif

TEST_F(CommandLine, NoArgumentsOpensTheWindow) {
    const ProcessResult r = Run({}, 2s);
    EXPECT_FALSE(r.exited);
}

#ifndef _WIN32
// Where there is no window system at all (a server, a script over ssh), a job from the
// command line still runs and tells its outcome; the window alone cannot open and says so.
TEST_F(CommandLine, WithoutAnyDisplayJobsRunAndTheWindowIsRefusedWithItsReason) {
    const std::string a = DataFile("a.txt", "abc");
    const std::string set = a + ".lofi";
    const std::vector<std::string> noDisplay{"XDG_DATA_HOME=" + dir.Path("xdg"), "-DISPLAY",
                                             "-WAYLAND_DISPLAY", "-QT_QPA_PLATFORM"};
    const auto run = [&](const std::vector<std::string>& args) {
        return RunProgram(program, args, 20s, noDisplay);
    };

    ProcessResult r = run({"join", a});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(a + ".lof"), "abc");
    // Nothing but the job's own outcome reaches a script: no warnings of the platform.
    EXPECT_EQ(r.errorText, "");

    r = run({"splitlof", set, out});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(out + "/[1]a.txt"), "abc");

    r = run({"join"});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 2) << r.errorText;

    for (const std::vector<std::string>& window :
         {std::vector<std::string>{}, std::vector<std::string>{"loadlofi", set}}) {
        r = run(window);
        ASSERT_TRUE(r.exited) << window.size();
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.errorText.find("no display"), std::string::npos) << r.errorText;
    }
}

// Outside a desktop session Qt warns of the session's folders on every start; a script
// that runs a job sees only the program's own lines, whatever platform the job runs on.
TEST_F(CommandLine, QtsOwnDiagnosticsNeverReachStandardError) {
    const std::string a = DataFile("a.txt", "abc");
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        std::vector<std::string> args;
        int status;
        std::string errorText;
    };
    const std::vector<std::string> noSession{"XDG_DATA_HOME=" + dir.Path("xdg"),
                                             "-XDG_RUNTIME_DIR"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), noSession.begin(), noSession.end());
        return more;
    };
    const std::vector<Case> cases = {
        {"offscreen job", with({"QT_QPA_PLATFORM=offscreen"}), {"join", a}, 0, ""},
        {"job without a display",
         with({"-DISPLAY", "-WAYLAND_DISPLAY", "-QT_QPA_PLATFORM"}),
         {"join", a},
         0,
         ""},
        {"offscreen refusal",
         with({"QT_QPA_PLATFORM=offscreen"}),
         {"splitfile", "x", a, out},
         2,
         "Trevo: \"x\" is not a count of parts (decimal digits only)\n"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunProgram(program, c.args, 20s, c.environment);
        ASSERT_TRUE(r.exited) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.errorText, c.errorText) << c.name;
    }
}

#endif
// ---- A start without usable settings says why --------------------------------------------

struct RefusedStartCase {
    const char* name;
    bool settingsBeside; // a Settings.ini beside the program, in a folder that cannot be written
    const char* reason;  // after the program folder
};

void PrintTo(const RefusedStartCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedStart : public ::testing::TestWithParam<RefusedStartCase> {};

TEST_P(RefusedStart, EndsWithStatus3AndNamesTheFolder) {
    const RefusedStartCase& c = GetParam();
    TempDir dir;
    const std::string program =
        dir.Path("\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2/Trevo"); // Γιώργος
    MakeProgramFolder(program, c.settingsBeside ? DeliveredSettings() : std::string());
    // The folder's write test finds a folder where its test file would go.
    if (c.settingsBeside)
        fs::create_directory(ToPath(program + "/chk.tmp"));
    const std::string file = dir.Write("a.txt", "abc");
    const ProcessResult r =
        RunProgram(program, {"join", file}, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(r.exited);
    EXPECT_EQ(r.status, 3);
    const std::string folder = std::string("\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2") +
                               kPathDelimiter + "Trevo" + kPathDelimiter;
    EXPECT_NE(r.errorText.find(folder + c.reason), std::string::npos) << r.errorText;
    EXPECT_FALSE(fs::exists(ToPath(file + ".lof")));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedStart,
                         ::testing::Values(RefusedStartCase{"FolderCannotBeWritten", true,
                                                            " cannot be written to"},
                                           RefusedStartCase{"NoSettingsAnywhere", false, " or "}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Paths past 260 characters --------------------------------------------------------------

// A join and an extraction whose files lie past 260 characters, the length that Windows
// refuses to programs that do not declare themselves aware of long paths.
TEST_F(CommandLine, JoinAndExtractionWorkOnPathsOf300Characters) {
    const std::string deep = MakeDeepFolder(data, "a file.txt", 300);
    const std::string file = deep + "a file.txt";
    ASSERT_GE(file.size(), 300u);
    WriteAll(file, "long way down");
    ProcessResult r = Run({"join", file});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(file + ".lof"), "long way down");

    const std::string into = MakeDeepFolder(out, "[1]a file.txt", 300);
    r = Run({"splitlof", file + ".lofi", into});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(ReadAll(into + "[1]a file.txt"), "long way down");
}

// ---- A program folder whose name is not ASCII ---------------------------------------------

// The program in a folder of a user whose name has a Greek letter, an accent or an emoji
// (the per-user programs folder on Windows): it reads the settings and the catalogue that
// lie beside it, runs the job and writes the settings back there.
class ProgramFolderName : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramFolderName, ProgramFindsItsFilesThereAndRunsTheJob) {
    TempDir dir;
    const std::string program = dir.Path(std::string(GetParam()) + "/Trevo");
    MakeProgramFolder(program, "[Settings]\nLanguage=1\nEnableHashing=0\nGenerateLog=-1\n"
                               "GenerateLOFx=-1\n");
    const std::string file = dir.Write("a.txt", "abc");
    const ProcessResult r =
        RunProgram(program, {"join", file}, 20s, {"XDG_DATA_HOME=" + dir.Path("xdg")});
    ASSERT_TRUE(r.exited);
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(r.errorText, "");
    // The settings beside the program asked for a LOFx and a log in Greek.
    EXPECT_TRUE(fs::exists(ToPath(file + ".lofx")));
    EXPECT_FALSE(fs::exists(ToPath(file + ".lof")));
    const std::string log = ReadAll(file + ".lof.log");
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find("Join done"), std::string::npos) << "the Greek catalogue was not read:\n"
                                                        << log;
    EXPECT_NE(ReadAll(program + "/Settings.ini").find("SecretKey1="), std::string::npos)
        << "the settings were not written back beside the program";
}

INSTANTIATE_TEST_SUITE_P(
    Names, ProgramFolderName, ::testing::Values("Γιώργος", "José Müller", "party 🎉"),
    [](const auto& info) {
        return std::string(info.index == 0 ? "Greek" : info.index == 1 ? "Accented" : "Emoji");
    });

} // namespace
} // namespace trevo::test
