// Reading the index of a LOFi or LOFx and the extraction info that loading shows.
#include "extract/lofix_reader.h"

#include "lof_fixtures.h"
#include "platform/file_io.h"
#include "recording_job_control.h"
#include "text/texts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace trevo::test {
namespace {

using Lines = std::vector<std::string>;

// The same set read as LOFi and as LOFx, under extensions in any letter case.
struct KindCase {
    const char* fileName;
    bool lofx;
    const char* reading;
    const char* done;
};

class LOFixKindTest : public ::testing::TestWithParam<KindCase> {
  protected:
    std::string Write(const LofSet& set) const {
        return GetParam().lofx ? WriteLofx(dir, GetParam().fileName, set)
                               : WriteLofiSet(dir, GetParam().fileName, set);
    }
    TempDir dir;
    RecordingJobControl jc;
};

TEST_P(LOFixKindTest, DroppedRecordKeepsNumberingContinuous) {
    const LofSet set =
        BuildLofSet({Hashed("a.txt", "abc"), Hashed("skip.bin", "zz").WithMarker("FILX"),
                     Unhashed("c.txt", PatternBytes(3000))});
    const std::string path = Write(set);

    const auto entries = ReadLOFixIndex(path, [this] {
                             jc.Panel().PumpEvents();
                             return true;
                         }).entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].NameText(), "c.txt");
    EXPECT_EQ(entries[1].FileSize, 3000);
    // Events are handled before the index's one block is read.
    EXPECT_EQ(jc.pumps, 1);

    const LOFixInfo info = LoadLOFixInfo(path, jc.Panel());
    EXPECT_FALSE(info.refused);
    EXPECT_EQ(info.Lines(),
              (Lines{"[1]a.txt", "Size : 3", "LOFi hash : 900150983CD24FB0D6963F7D28E17F72",
                     "[2]c.txt", "Size : 3000", "LOFi hash : 00000000000000000000000000000000"}));
    EXPECT_EQ(jc.statuses, (Lines{GetParam().reading, GetParam().done}));
}

// No join writes a set of no entries: an index of none is a damaged one.
TEST_P(LOFixKindTest, EmptyIndexIsDamaged) {
    const std::string path = Write(BuildLofSet({}));
    const LOFixInfo info = LoadLOFixInfo(path, jc.Panel());
    EXPECT_EQ(info.Lines(),
              Lines{"The index is damaged after entry 0; the entries after it were not read."});
    EXPECT_EQ(jc.status, GetParam().done);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LOFixKindTest,
    ::testing::Values(KindCase{"set.lofi", false, "Reading LOFi", "Reading LOFi done"},
                      KindCase{"SET.LoFi", false, "Reading LOFi", "Reading LOFi done"},
                      KindCase{"set.lofx", true, "Reading LOFx", "Reading LOFx done"},
                      KindCase{"Set.LOFX", true, "Reading LOFx", "Reading LOFx done"}));

TEST(LOFixInfoTest, ShowsSizesInFullAndFieldsAsStored) {
    // Sizes of 0 and above 4 GiB, a lowercase hash kept as it is, a name with a folder part
    // and characters outside ASCII; the size caption follows the current translation.
    const auto lines = ExtractionInfoLines(ReadIndexBytes(
        BuildLofSet({Hashed("empty", ""),
                     FixtureEntry("dir/\xCE\xB1.txt", "", "900150983cd24fb0d6963f7d28e17f72")
                         .WithDeclaredSize(5'000'000'000)})
            .index));
    EXPECT_EQ(lines, (Lines{"[1]empty", "Size : 0", "LOFi hash : D41D8CD98F00B204E9800998ECF8427E",
                            "[2]dir/\xCE\xB1.txt", "Size : 5000000000",
                            "LOFi hash : 900150983cd24fb0d6963f7d28e17f72"}));

    SetTr(Rs::unit1listviewfilescolumnsitems1caption, "Megethos");
    SetTr(Rs::lofi_hash, "Hash LOFi : ");
    const auto translated =
        ExtractionInfoLines(ReadIndexBytes(BuildLofSet({Hashed("a", "")}).index));
    ResetTexts();
    EXPECT_EQ(translated[1], "Megethos : 0");
    EXPECT_EQ(translated[2], "Hash LOFi : D41D8CD98F00B204E9800998ECF8427E");
}

TEST(LOFixInfoTest, PathOfNeitherKindIsRefusedUnread) {
    TempDir dir;
    RecordingJobControl jc;
    const std::string path = dir.Write("set.lof", BuildLofSet({Hashed("a", "abc")}).index);
    const LOFixInfo info = LoadLOFixInfo(path, jc.Panel());
    ASSERT_TRUE(info.refused);
    EXPECT_EQ(info.refused->Message, "Please drag and drop a LOFi/LOFx file.");
    EXPECT_TRUE(info.Lines().empty());
    EXPECT_TRUE(jc.statuses.empty());
    EXPECT_THROW(ReadLOFixIndex(path), FileError);
}

// A LOFx whose trailer names no index inside the file (cut short, a negative length, one
// longer than the file) is a damaged index with no entries, as every reader says it.
TEST(LOFixInfoTest, TrailersThatNameNoIndexAreADamagedIndex) {
    TempDir dir;
    RecordingJobControl jc;
    for (const std::string& bytes :
         {std::string("1234567"), "data" + TrailerBytes(-20), std::string("\x09\0\0\0\0\0\0\0", 8),
          std::string("abcd\0\0\0\0\0\x01\0\0", 12)}) {
        const LOFixInfo info = LoadLOFixInfo(dir.Write("x.lofx", bytes), jc.Panel());
        EXPECT_EQ(info.Lines(), std::vector<std::string>{
                                    "The index is damaged after entry 0; the entries after it were "
                                    "not read."});
        EXPECT_EQ(jc.status, "Reading LOFx done");
    }
}

TEST(LOFixInfoTest, DamagedIndexIsSaidAfterTheEntriesBeforeIt) {
    TempDir dir;
    RecordingJobControl jc;
    LofSet set = BuildLofSet({Hashed("a", "abc"), Hashed("b", "defg")});
    set.index.resize(set.index.size() - 3); // the second name cut short
    const std::string path = WriteLofiSet(dir, "x.lofi", set);
    const LOFixInfo info = LoadLOFixInfo(path, jc.Panel());
    ASSERT_EQ(info.Lines().size(), 4u);
    EXPECT_EQ(info.Lines()[0], "[1]a");
    EXPECT_EQ(info.Lines()[3],
              "The index is damaged after entry 1; the entries after it were not read.");
    // A whole index is never called damaged.
    const LOFixInfo whole =
        LoadLOFixInfo(WriteLofiSet(dir, "y.lofi", BuildLofSet({Hashed("a", "abc")})), jc.Panel());
    EXPECT_EQ(whole.Lines().size(), 3u);
}

// Sets as a power cut or a cut copy leaves them: the data area against the sizes that the
// entries add up to. Bytes of data that no entry accounts for, or an index of no entries, are
// a damaged set; data that ends early leaves the entries after it short.
struct ShapeCase {
    const char* label;
    std::vector<FixtureEntry> entries;
    std::size_t keptEntries; // the index holds the records of the first ones only
    std::string addedData;   // bytes after the data of the entries
    std::size_t cutData;     // bytes taken off the end of the data
    bool damaged;
    Lines tail; // the extraction info after the entries' lines
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.label;
}

const std::vector<FixtureEntry> kThree{Hashed("a", "abc"), Hashed("b", "defgh"), Hashed("c", "ij")};
const std::string kDamagedAfter = "The index is damaged after entry ";
const std::string kNotRead = "; the entries after it were not read.";

// clang-format off
const ShapeCase kShapeCases[] = {
    {"Whole", kThree, 3, "", 0, false, {}},
    {"IndexCutAtAnEntry", kThree, 2, "", 0, true, {kDamagedAfter + "2" + kNotRead}},
    {"IndexEmptyBesideData", kThree, 0, "", 0, true, {kDamagedAfter + "0" + kNotRead}},
    {"BothEmpty", kThree, 0, "", 10, true, {kDamagedAfter + "0" + kNotRead}},
    {"DataLongerByAByte", kThree, 3, "x", 0, true, {kDamagedAfter + "3" + kNotRead}},
    {"DataEndsInTheSecond", kThree, 3, "", 6, false,
     {"[2]b is short: the data file held only 1 of its 5 bytes.",
      "[3]c is short: the data file held only 0 of its 2 bytes."}},
    {"DataEmpty", kThree, 3, "", 10, false,
     {"[1]a is short: the data file held only 0 of its 3 bytes.",
      "[2]b is short: the data file held only 0 of its 5 bytes.",
      "[3]c is short: the data file held only 0 of its 2 bytes."}},
    {"EntriesOfNoBytes", {Hashed("e", ""), Unhashed("f", "")}, 2, "", 0, false, {}},
    {"DroppedRecordBetween", {Hashed("a", "abc"), Hashed("x", "").WithMarker("FILX"), Hashed("c", "ij")},
     3, "", 0, false, {}},
};
// clang-format on

class SetShapeTest : public ::testing::TestWithParam<std::tuple<ShapeCase, bool>> {};

TEST_P(SetShapeTest, DataThatTheEntriesDoNotAccountForIsDamage) {
    const auto& [c, lofx] = GetParam();
    TempDir dir;
    RecordingJobControl jc;
    LofSet set = BuildLofSet(c.entries);
    set.index = BuildLofSet({c.entries.begin(), c.entries.begin() + c.keptEntries}).index;
    set.data += c.addedData;
    set.data.resize(set.data.size() - c.cutData);
    const std::string path =
        lofx ? WriteLofx(dir, "set.lofx", set) : WriteLofiSet(dir, "set.lofi", set);

    const LOFixIndex index = ReadLOFixIndex(path);
    EXPECT_EQ(index.damaged, c.damaged);
    EXPECT_FALSE(index.aborted);
    EXPECT_EQ(index.dataBytes, static_cast<std::int64_t>(set.data.size()));

    // The window's load says the same after the entries.
    const LOFixInfo info = LoadLOFixInfo(path, jc.Panel());
    EXPECT_EQ(info.entries.size(), index.entries.size());
    const Lines lines = info.Lines();
    ASSERT_GE(lines.size(), info.entries.size() * 3);
    EXPECT_EQ(Lines(lines.begin() + static_cast<long>(info.entries.size() * 3), lines.end()),
              c.tail);
    EXPECT_EQ(jc.status, lofx ? "Reading LOFx done" : "Reading LOFi done");
}

INSTANTIATE_TEST_SUITE_P(Shapes, SetShapeTest,
                         ::testing::Combine(::testing::ValuesIn(kShapeCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) +
                                    (std::get<1>(info.param) ? "_Lofx" : "_Lofi");
                         });

// A LOFi whose LOF is not there has no data area to hold against its entries (an extraction
// refuses it); its entries are listed as they are.
TEST(LOFixInfoTest, LofiWithoutItsLofIsListedUnchecked) {
    TempDir dir;
    const std::string path = dir.Write("set.lofi", BuildLofSet(kThree).index);
    const LOFixIndex index = ReadLOFixIndex(path);
    EXPECT_EQ(index.entries.size(), 3u);
    EXPECT_FALSE(index.damaged);
    EXPECT_EQ(index.dataBytes, -1);
    EXPECT_TRUE(ShortEntries(index).empty());
}

// An index of gigabytes is read for many seconds: an abort asked for while it is read stops
// the reading at the next block, whatever its size, and is no damage.
TEST(LOFixIndexTest, ReadingStopsWhenToldAtTheNextBlock) {
    TempDir dir;
    for (const char* name : {"huge.lofi", "huge.lofx"}) {
        SCOPED_TRACE(name);
        const std::string path = WriteSparseIndexSet(dir, name, std::uintmax_t{4} << 30);
        int asked = 0;
        const LOFixIndex index = ReadLOFixIndex(path, [&asked] { return ++asked < 3; });
        EXPECT_EQ(asked, 3);
        EXPECT_TRUE(index.aborted);
        EXPECT_FALSE(index.damaged);
        EXPECT_TRUE(index.entries.empty());
    }
    // Stopped inside a good index, the entries are those of the blocks read, none cut short.
    std::vector<FixtureEntry> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back(Unhashed("entry" + std::to_string(i), ""));
    const std::string path = WriteLofiSet(dir, "many.lofi", BuildLofSet(many));
    const std::size_t all = ReadLOFixIndex(path).entries.size();
    ASSERT_EQ(all, many.size());
    int asked = 0;
    const LOFixIndex index = ReadLOFixIndex(path, [&asked] { return ++asked < 2; });
    EXPECT_TRUE(index.aborted);
    EXPECT_FALSE(index.damaged);
    ASSERT_GT(index.entries.size(), 0u);
    ASSERT_LT(index.entries.size(), all);
    for (std::size_t k = 0; k < index.entries.size(); ++k)
        EXPECT_EQ(index.entries[k].NameText(), many[k].name);
}

TEST(LOFixInfoTest, ControlCharactersInNamesAreShownEscaped) {
    TempDir dir;
    RecordingJobControl jc;
    const std::string path =
        WriteLofiSet(dir, "x.lofi", BuildLofSet({Hashed("evil\n[1]forged\x1b[2J", "abc")}));
    const LOFixInfo info = LoadLOFixInfo(path, jc.Panel());
    EXPECT_EQ(info.Lines().front(), "[1]evil\\n[1]forged\\x1b[2J");
}

// I/O failures end loading with the "Reading ..." status still shown.
struct FailureCase {
    const char* name;
    const char* fileName;
    const char* bytes; // nullptr: no file at all
    std::size_t size;
    const char* status;
    const char* reason = ""; // the error's text, when it is ours
};

class LOFixLoadFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LOFixLoadFailureTest, RaisesFileErrorAfterReadingStatus) {
    TempDir dir;
    RecordingJobControl jc;
    const auto& c = GetParam();
    const std::string path = dir.Path(c.fileName);
    if (c.bytes)
        WriteAll(path, std::string(c.bytes, c.size));
    try {
        LoadLOFixInfo(path, jc.Panel());
        ADD_FAILURE() << "loaded";
    } catch (const FileError& e) {
        EXPECT_EQ(e.Path(), path);
        if (*c.reason) {
            EXPECT_EQ(e.SystemText(), c.reason);
        }
    }
    EXPECT_EQ(jc.statuses, (Lines{c.status}));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LOFixLoadFailureTest,
    ::testing::Values(FailureCase{"MissingLofi", "gone.lofi", nullptr, 0, "Reading LOFi"},
                      FailureCase{"MissingLofx", "gone.lofx", nullptr, 0, "Reading LOFx"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace trevo::test
