// trevo-cli list, verify and extract on joined sets: listings as text and as JSON (names
// that JSON must escape, or that are not UTF-8), verdicts like md5sum -c, the window's own
// extraction (targets and report), original names, and the exit status of each outcome:
// a damaged index, a wrong or short entry.
#include "cli_process.h"

#include "extract/extract_engine.h"
#include "formats/lof_format.h"
#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "recording_job_control.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <tuple>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace trevo::test {
namespace {

using Names = std::vector<std::string>;

// Writes the set as a LOFx (lofx) or as a LOFi and its LOF; answers the path to give.
std::string WriteSet(const TempDir& dir, const LofSet& set, bool lofx) {
    return lofx ? WriteLofx(dir, "set.lofx", set) : WriteLofiSet(dir, "set.lofi", set);
}

// The index with the second record's name length made negative: damage after entry 1.
LofSet DamagedAfterFirst(LofSet set, std::size_t firstNameBytes) {
    // The name's bytes include its terminating zero, so for the name "a" the caller passes 2 and
    // the second record starts at kEntryHeaderSize + 2.
    const std::size_t second = kEntryHeaderSize + firstNameBytes;
    // Eight bytes of 0xFF read as a signed 64-bit number are -1. The first record is not touched,
    // so it can still be read. The set came in by value, so the caller's own copy stays intact.
    for (int i = 0; i < 8; ++i)
        set.index[second + 44 + i] = static_cast<char>(0xFF);
    return set;
}

// Shared by the list tests and the DamagedIndex row of kVerifyCases. That table joins it to
// another string while it is being initialised, so this has to stay defined above the table.
const std::string kDamageLine =
    "trevo-cli: The index is damaged after entry 1; the entries after it were not read.\n";

// ---- list ----

class ListCommandTest : public ::testing::TestWithParam<bool> {};

// The second name holds a real line break. The listing must show it as a backslash and an n, so
// that one entry stays one line, and "(no hash)" is padded to the width of a hash to keep the
// names in one column.
TEST_P(ListCommandTest, NumberSizeHashAndEscapedName) {
    TempDir dir;
    const std::string path = WriteSet(
        dir, BuildLofSet({Hashed("a.txt", "abc"), Unhashed("new\nline", PatternBytes(70000))}),
        GetParam());
    const CliResult r = RunCli({"list", path});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(r.output, "     1               3  900150983CD24FB0D6963F7D28E17F72  a.txt\n"
                        "     2           70000  (no hash)                         new\\nline\n");
}

TEST_P(ListCommandTest, JsonEscapesNamesAndKeepsBytesThatAreNotUtf8) {
    TempDir dir;
    const std::string path =
        WriteSet(dir,
                 BuildLofSet({Hashed("quote\" back\\slash", "abc"), Unhashed("tab\there\x01", ""),
                              Hashed("bad\xff\xfe.bin", "x"), Hashed("ελληνικά", "")}),
                 GetParam());
    const CliResult r = RunCli({"list", "--json", path});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(r.output,
              "[\n"
              "  {\"number\": 1, \"name\": \"quote\\\" back\\\\slash\", \"size\": 3, \"md5\": "
              "\"900150983CD24FB0D6963F7D28E17F72\"},\n"
              "  {\"number\": 2, \"name\": \"tab\\there\\u0001\", \"size\": 0, \"md5\": null},\n"
              "  {\"number\": 3, \"name\": \"bad\\ufffd\\ufffd.bin\", \"size\": 1, \"md5\": \"" +
                  Md5Of("x") +
                  "\", \"name_hex\": \"626164fffe2e62696e\"},\n"
                  "  {\"number\": 4, \"name\": \"ελληνικά\", \"size\": 0, \"md5\": \"" +
                  Md5Of("") +
                  "\"}\n"
                  "]\n");
}

TEST_P(ListCommandTest, DamagedIndexIsListedUpToTheDamageAndSaid) {
    TempDir dir;
    // The 2 is the name "a" with its terminating zero, which puts the damage in the record of "b".
    const std::string path =
        WriteSet(dir, DamagedAfterFirst(BuildLofSet({Hashed("a", "abc"), Hashed("b", "de")}), 2),
                 GetParam());
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        // Both forms must say the same on standard error and end with 4. The entry before the
        // damage is still listed, which its hash below shows.
        const CliResult r = json ? RunCli({"list", "--json", path}) : RunCli({"list", path});
        EXPECT_EQ(r.status, 4);
        EXPECT_EQ(r.errorText, kDamageLine);
        EXPECT_EQ(r.output.find("\"b\""), std::string::npos);
        EXPECT_NE(r.output.find("900150983CD24FB0D6963F7D28E17F72"), std::string::npos);
    }
    // The complaint about the damage stays out of standard output, which still opens as a JSON
    // array.
    EXPECT_EQ(RunCli({"list", "--json", path}).output.substr(0, 2), "[\n");
}

// Bool() runs every test above with false and then true, which the tests hand to WriteSet as its
// lofx argument.
INSTANTIATE_TEST_SUITE_P(Kinds, ListCommandTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Lofx" : "Lofi"; });

// Plain TEST cases may share the suite's name: the parameterised ones are registered with the
// prefix Kinds/, and these take no parameter.
TEST(ListCommandTest, EmptySetIsAnEmptyArray) {
    TempDir dir;
    const std::string path = WriteLofx(dir, "none.lofx", BuildLofSet({}));
    // An empty array is written on one line, without the line break that follows the bracket when
    // there are entries.
    EXPECT_EQ(RunCli({"list", "--json", path}).output, "[]\n");
    EXPECT_EQ(RunCli({"list", path}).output, "");
}

// A set whose data ends before its entries do: the listing says which entries it leaves
// short, as verify and extract do, and ends with status 4.
TEST_P(ListCommandTest, EntriesTheDataLeavesShortAreSaid) {
    TempDir dir;
    LofSet set = BuildLofSet({Hashed("a", "abc"), Hashed("b c", "de"), Hashed("empty", "")});
    set.data.resize(4);
    const CliResult r = RunCli({"list", WriteSet(dir, set, GetParam())});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.errorText,
              "trevo-cli: [2]b c is short: the data file held only 1 of its 2 bytes.\n");
    EXPECT_NE(r.output.find("b c"), std::string::npos);
}

TEST(ListCommandTest, MissingSetIsRefused) {
    TempDir dir;
    const CliResult missing = RunCli({"list", dir.Path("gone.lofi")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.errorText.rfind("trevo-cli: " + dir.Path("gone.lofi") + ": ", 0), 0u);
}

#ifndef _WIN32
// A file under the name of a killed join's journal (as another user may leave one in /tmp)
// that names a file outside the set's folder: the listing goes on, says what it left alone,
// and removes nothing.
TEST(ListCommandTest, AJournalThatNamesAFileElsewhereIsLeftAloneAndSaid) {
    TempDir dir;
    const std::string victim = dir.Write("doc.txt", "not to be touched");
    std::filesystem::create_directory(ToPath(dir.Path("shared")));
    const std::string path =
        WriteLofiSet(dir, "shared/set.lofi", BuildLofSet({Hashed("a", "abc")}));
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    // A join that never placed its index, and a "new file" that is the one outside.
    const std::vector<std::string> fields{"-",
                                          "0",
                                          "0",
                                          ".set.lofi.trevo-h0123abcdp42s7-AbC123",
                                          "set.lofi",
                                          "-",
                                          std::to_string(st.st_dev),
                                          std::to_string(st.st_ino),
                                          "../doc.txt",
                                          "../doc.txt"};
    std::string journal;
    for (const std::string& field : fields)
        journal += field + '\0';
    const std::string journalPath = CommitJournalPath(path);
    WriteAll(journalPath, journal);

    const CliResult r = RunCli({"list", path});

    EXPECT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(r.output, "     1               3  900150983CD24FB0D6963F7D28E17F72  a\n");
    EXPECT_EQ(r.errorText, "trevo-cli: Not finishing an interrupted commit from " + journalPath +
                               ": it names files that are not a commit's own in its folder. The "
                               "file is left as it is.\n");
    EXPECT_EQ(ReadAll(victim), "not to be touched");
    EXPECT_EQ(ReadAll(journalPath), journal);
}
#endif

// ---- verify ----

struct VerifyCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* label;
    std::vector<FixtureEntry> entries;
    std::size_t cutData; // bytes taken off the end of the data
    bool damaged;        // the index is damaged after entry 1
    int status;
    std::string output;
    std::string errorText;
};

// GoogleTest finds this through the argument's namespace, so it must stay in the same one as the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.label;
}

// Each row of the table runs twice, as LOFi and as LOFx, with the same expected texts.
class VerifyCommandTest : public ::testing::TestWithParam<std::tuple<VerifyCase, bool>> {};

TEST_P(VerifyCommandTest, VerdictsLikeMd5sumAndTheStatus) {
    const auto& [c, lofx] = GetParam();
    TempDir dir;
    LofSet set = BuildLofSet(c.entries);
    // Cuts only the data; the index still states the full sizes. In ShortData "abc" and "defgh"
    // make 8 bytes, 2 are cut and 6 stay, which leaves 3 of the 5 bytes of b. The cut must not
    // exceed the data, or the subtraction would wrap around.
    set.data.resize(set.data.size() - c.cutData);
    // The added 1 is the name's terminating zero. A row that sets this flag needs at least two
    // entries, as it is the second record that gets damaged.
    if (c.damaged)
        set = DamagedAfterFirst(set, c.entries.front().name.size() + 1);
    const std::string path = WriteSet(dir, set, lofx);
    // Taken after the set is written, so its own files belong to the state that verify must leave
    // alone.
    const Names before = NamesIn(dir.Folder());

    const CliResult r = RunCli({"verify", path});

    // An entry without a stored hash is no failure: WithoutHashes ends with 0. A wrong hash,
    // missing data and a damaged index each end with 4.
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, c.output);
    // The damaged index counts as one more failed item, so one good entry before the damage gives
    // "1 of 2 files", although the summary on standard output speaks of 1 entry.
    EXPECT_EQ(r.errorText, c.errorText);
    EXPECT_EQ(NamesIn(dir.Folder()), before) << "verify writes nothing";
}

// clang-format off
const VerifyCase kVerifyCases[] = {
    {"AllRight", {Hashed("a", "abc"), Hashed("dir/b", PatternBytes(3000000))}, 0, false, 0,
     "a: OK\ndir/b: OK\n2 entries: 2 OK, 0 FAILED, 0 SHORT, 0 without a stored hash.\n", ""},
    {"DamagedEntryIsNamed", {Hashed("a", "abc"), FixtureEntry("b\x1b[2J", "bbb", Md5Of("xxx")), Unhashed("c", "c")},
     0, false, 4,
     "a: OK\nb\\x1b[2J: FAILED\nc: no hash stored\n3 entries: 1 OK, 1 FAILED, 0 SHORT, 1 without a stored hash.\n",
     "trevo-cli: 1 of 3 files failed the check: [2]b\\x1b[2J.\n"},
    {"ShortData", {Hashed("a", "abc"), Hashed("b", "defgh")}, 2, false, 4,
     "a: OK\nb: SHORT (3 of 5 bytes in the data)\n2 entries: 1 OK, 0 FAILED, 1 SHORT, 0 without a stored hash.\n",
     "trevo-cli: 1 of 2 files failed the check: [2]b.\n"},
    {"DamagedIndex", {Hashed("a", "abc"), Hashed("b", "de")}, 0, true, 4,
     "a: OK\n1 entry: 1 OK, 0 FAILED, 0 SHORT, 0 without a stored hash.\n",
     kDamageLine + "trevo-cli: The index is damaged; the 1 files read passed the check.\n"},
    {"WithoutHashes", {Unhashed("a", "abc")}, 0, false, 0,
     "a: no hash stored\n1 entry: nothing could be checked (the set was joined without hashes).\n", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, VerifyCommandTest,
                         ::testing::Combine(::testing::ValuesIn(kVerifyCases), ::testing::Bool()),
                         [](const auto& info) {
                             // Gives names such as ShortData_Lofx, so a failure tells both the row
                             // and the kind of set.
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_Lofx" : "_Lofi");
                         });

TEST(VerifyCommandTest, QuietPrintsOnlyWhatFailed) {
    TempDir dir;
    const std::string path = WriteLofx(
        dir, "set.lofx",
        BuildLofSet({Hashed("a", "abc"), FixtureEntry("b", "bbb", Md5Of("x")), Unhashed("c", "")}));
    // Quiet drops the OK line, the line for the entry without a hash and the summary, yet keeps
    // the failed entry. Standard error and the status are the same as without it.
    const CliResult r = RunCli({"verify", "--quiet", path});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.output, "b: FAILED\n");
    EXPECT_EQ(r.errorText, "trevo-cli: 1 of 3 files failed the check: [2]b.\n");
}

// ---- extract ----

class ExtractCommandTest : public ::testing::TestWithParam<std::tuple<bool, bool, bool>> {};

// Collects what the engine reports in the reference run. Lines and warnings are kept apart because
// the program prints them on different streams, and a clear drops the lines alone.
struct Report final : ExtractReport {
    void ClearInfo() override { lines.clear(); }
    void AddInfoLine(const std::string& line) override { lines.push_back(line); }
    void AddWarning(const std::string& line) override { warnings.push_back(line); }
    Names lines;
    Names warnings;
};

// The same targets, bytes and report lines as the window's extraction of the same set, into
// the set's folder when no folder is given, as the window falls back to: with -v every line,
// the warnings on standard error; without it one summary line.
TEST_P(ExtractCommandTest, WritesWhatTheWindowWrites) {
    const auto& [lofx, check, log] = GetParam();
    // One entry for each outcome: a right hash, a wrong one on data a little over 1 MiB with a
    // folder in its name, no hash with a line break in the name, and an empty file with a right
    // hash. With checking on this gives 2 OK, 1 FAILED and 1 without a stored hash.
    const LofSet set = BuildLofSet({Hashed("a.txt", "abc"),
                                    FixtureEntry("folder/b", PatternBytes(1048576 + 3), Md5Of("x")),
                                    Unhashed("c\nd", "cd"), Hashed("empty", "")});
    // Two folders, so that both extractions start from the same state and neither meets the
    // other's files.
    TempDir cli, window;
    const std::string cliSet = WriteSet(cli, set, lofx);
    // The -v has to stay the third argument: it is removed by its position further down.
    std::vector<std::string> args{"extract", cliSet, "-v"};
    if (!check)
        args.push_back("--no-check");
    if (log)
        args.push_back("--log");

    const CliResult r = RunCli(args);

    const std::string windowSet = WriteSet(window, set, lofx);
    RecordingJobControl jc;
    Report report;
    // The reference: the engine is called directly, with an empty output folder that
    // ExtractionOutputFolder turns into the default for this set.
    const JobResult expected = ExtractLOFix(
        {windowSet, ExtractionOutputFolder("", windowSet), log, check}, jc.SplitSlot(), report);
    // The wrong hash of folder/b is noticed only when checking is on; with --no-check the same set
    // extracts with status 0.
    EXPECT_EQ(r.status, check ? 4 : 0) << r.errorText;
    EXPECT_EQ(NamesIn(cli.Folder()), NamesIn(window.Folder()));
    for (const std::string& name : NamesIn(window.Folder()))
        if (name != "Extraction.log") {
            // Compared inside EXPECT_TRUE so that a mismatch names the file instead of printing a
            // megabyte of its bytes. The log is covered by the listing of names alone.
            EXPECT_TRUE(ReadAll(cli.Path(name)) == ReadAll(window.Path(name))) << name;
        }
    std::string lines;
    for (const std::string& line : report.lines)
        lines += line + "\n";
    const std::string summary =
        "Extracted 4 files into " + cli.Folder() +
        (check ? ": 2 OK, 1 FAILED, 1 without a stored hash.\n" : " (not checked).\n");
    EXPECT_EQ(r.output, lines + summary);
    // The order matters, as the whole stream is compared: first the warnings in the order they
    // were reported, then the line about the failed checks, if there is one.
    std::string errors;
    for (const std::string& warning : report.warnings)
        errors += "trevo-cli: " + warning + "\n";
    if (!expected.FailedCheck.empty())
        errors += "trevo-cli: " + expected.FailedCheck + "\n";
    EXPECT_EQ(r.errorText, errors);
    // Makes sure that the reference run itself failed its check exactly when checking was on, so
    // that two runs that both missed the wrong hash cannot pass as equal.
    EXPECT_EQ(expected.FailedCheck.empty(), !check);

    // Without -v: the summary alone, the warnings and the failed checks as before.
    std::filesystem::remove_all(ToPath(cli.Folder()));
    // The folder is made anew under the same path: the files of the first run would change what
    // the second one finds, while the expected summary and the set's path in args still name this
    // folder.
    std::filesystem::create_directory(ToPath(cli.Folder()));
    WriteSet(cli, set, lofx);
    // Index 2 is the -v, after the command and the set's path.
    args.erase(args.begin() + 2);
    const CliResult brief = RunCli(args);
    EXPECT_EQ(brief.output, summary);
    EXPECT_EQ(brief.errorText, errors);
}

INSTANTIATE_TEST_SUITE_P(Options, ExtractCommandTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // Gives names such as Lofi_NoCheck and Lofx_Check_Log, one for each
                             // of the eight combinations.
                             return std::string(std::get<0>(info.param) ? "Lofx" : "Lofi") +
                                    (std::get<1>(info.param) ? "_Check" : "_NoCheck") +
                                    (std::get<2>(info.param) ? "_Log" : "");
                         });

TEST(ExtractCommandTest, IntoAGivenFolderWithOriginalNames) {
    TempDir dir, out;
    // Each name needs a different change: the first loses its folder and becomes a.txt, the second
    // has its control character replaced and becomes b_. A changed name is only reported; the
    // status stays 0.
    const std::string path = WriteLofx(
        dir, "set.lofx", BuildLofSet({Hashed("dir/a.txt", "abc"), Hashed("b\x01", "de")}));
    const CliResult r = RunCli({"extract", "--original-names", "-C", out.Folder(), path});
    ASSERT_EQ(r.status, 0) << r.errorText;
    EXPECT_EQ(NamesIn(out.Folder()), (Names{"a.txt", "b_"}));
    EXPECT_EQ(ReadAll(out.Path("a.txt")), "abc");
    EXPECT_EQ(r.output, "Extracted 2 files into " + out.Folder() +
                            ": 2 OK, 0 FAILED, 0 without a "
                            "stored hash.\n");
    // Where a name had to change, standard error says what it was written as.
    EXPECT_EQ(r.errorText,
              "trevo-cli: The name [1]dir/a.txt cannot be a file name as it is; the file was "
              "written as a.txt.\n"
              "trevo-cli: The name [2]b\\x01 cannot be a file name as it is; the file was "
              "written as b_.\n");
}

struct ExtractRefusalCase {
    const char* label;
    std::vector<std::string> options; // "OUT/" stands for the output folder
    std::string present;              // a file in the output folder before the run
    int status;
    // Compared whole after the marks are filled in, so a row has to spell out the complete message
    // with its line break.
    std::string errorText; // "OUT/" and "SET" stand for the folder and the set
};

void PrintTo(const ExtractRefusalCase& c, std::ostream* os) {
    *os << c.label;
}

class ExtractRefusalTest : public ::testing::TestWithParam<ExtractRefusalCase> {};

TEST_P(ExtractRefusalTest, NothingIsWritten) {
    const ExtractRefusalCase& c = GetParam();
    TempDir dir, out;
    // All rows share this set, in which entries 1 and 3 end in the same name. OriginalNameTaken
    // still expects the complaint about entry 2, so the names are judged in the order of the
    // entries and the first conflict is the one reported.
    const std::string set = WriteLofx(
        dir, "set.lofx",
        BuildLofSet({Hashed("x/same", "1"), Hashed("other", "2"), Hashed("y/same", "3")}));
    if (!c.present.empty())
        out.Write(c.present, "earlier");
    // Listed after the earlier file is put there, so that file counts as part of what must remain.
    const Names before = NamesIn(out.Folder());
    const auto fill = [&](std::string text) {
        // Each round searches from the start again, so the inserted path must not contain the mark
        // itself or the loop would never end. The mark includes its slash, so Folder() has to
        // bring the separator: OUT/same becomes the folder followed by "same".
        for (std::size_t at; (at = text.find("OUT/")) != std::string::npos;)
            text.replace(at, 4, out.Folder());
        for (std::size_t at; (at = text.find("SET")) != std::string::npos;)
            text.replace(at, 3, set);
        return text;
    };
    std::vector<std::string> args{"extract", set};
    for (const std::string& option : c.options)
        args.push_back(fill(option));

    const CliResult r = RunCli(args);

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errorText, fill(c.errorText));
    EXPECT_EQ(NamesIn(out.Folder()), before);
}

// clang-format off
const ExtractRefusalCase kExtractRefusalCases[] = {
    {"TwoEntriesOneOriginalName", {"--original-names", "-C", "OUT/"}, "", 2,
     "trevo-cli: Both entry [1]x/same and entry [3]y/same would be written as OUT/same. Nothing was written.\n"},
    {"OriginalNameTaken", {"--original-names", "-C", "OUT/"}, "other", 2,
     "trevo-cli: Entry [2]other would be written as OUT/other, which exists already. Nothing was written.\n"},
    {"FolderMissing", {"-C", "OUT/missing"}, "", 2, "trevo-cli: the output folder OUT/missing does not exist\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, ExtractRefusalTest, ::testing::ValuesIn(kExtractRefusalCases),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Sets whose data the entries do not account for ----

// What a power cut or a copy cut short leaves: an index cut at the end of an entry (its data
// holds bytes no entry accounts for), an index of none beside data, both files empty. Each
// command says the set is damaged, with the line it says of any damaged index, and ends
// with status 4.
struct DamagedShape {
    const char* label;
    std::size_t keptEntries; // of a, b
    std::string addedData;
    std::size_t cutData;
};

void PrintTo(const DamagedShape& c, std::ostream* os) {
    *os << c.label;
}

// clang-format off
const DamagedShape kDamagedShapes[] = {
    {"IndexCutAtAnEntry",    1, "",  0},
    {"DataLongerByAByte",    2, "x", 0},
    {"IndexEmptyBesideData", 0, "",  0},
    {"BothEmpty",            0, "",  5},
};
// clang-format on

class DamagedSetTest
    : public ::testing::TestWithParam<std::tuple<DamagedShape, const char*, bool>> {};

TEST_P(DamagedSetTest, IsSaidToBeDamagedWithStatus4) {
    const auto& [c, command, lofx] = GetParam();
    TempDir dir, out;
    const std::vector<FixtureEntry> entries{Hashed("a", "abc"), Hashed("b", "de")};
    LofSet set = BuildLofSet(entries);
    set.index = BuildLofSet({entries.begin(), entries.begin() + c.keptEntries}).index;
    set.data += c.addedData;
    set.data.resize(set.data.size() - c.cutData);
    const std::string path = WriteSet(dir, set, lofx);
    std::vector<std::string> args{command, path};
    if (std::string(command) == "extract")
        args.insert(args.end(), {"-C", out.Folder()});

    const CliResult r = RunCli(args);

    EXPECT_EQ(r.status, 4) << r.errorText;
    const std::string n = std::to_string(c.keptEntries);
    std::string errors = "trevo-cli: The index is damaged after entry " + n +
                         "; the entries after it were not read.\n";
    if (std::string(command) != "list")
        errors +=
            c.keptEntries == 0
                ? std::string("trevo-cli: The index is damaged; no entry could be read.\n")
                : "trevo-cli: The index is damaged; the " + n + " files read passed the check.\n";
    EXPECT_EQ(r.errorText, errors);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DamagedSetTest,
                         ::testing::Combine(::testing::ValuesIn(kDamagedShapes),
                                            ::testing::Values("list", "verify", "extract"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) + "_" +
                                    std::get<1>(info.param) +
                                    (std::get<2>(info.param) ? "_Lofx" : "_Lofi");
                         });

TEST(SetCommandsTest, PathOfNeitherKindIsRefused) {
    TempDir dir;
    const std::string path = dir.Write("plain.txt", "abc");
    // The listing is checked after each command, so a file left by one of them is blamed on the
    // right one.
    for (const char* command : {"list", "verify", "extract"}) {
        const CliResult r = RunCli({command, path});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.errorText, "trevo-cli: " + path + " is neither a LOFi nor a LOFx file\n");
        EXPECT_EQ(NamesIn(dir.Folder()), Names{"plain.txt"});
    }
}

} // namespace
} // namespace trevo::test
