// Split planning: the spin edit bounds, the values after bounding and the two preview
// labels for files of every size class, including the failures for tiny files.
#include "split/split_plan.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace trevo::test {
namespace {

// Positions in SizeUnits, whose order is KB, KiB, MB, MiB, GB, GiB. The cases below pass them as
// the unit, so reordering that list would make them measure in other units.
constexpr int KB = 0, MiB = 3, MB = 2, GB = 4;

TEST(SplitPlanTest, CeilDivRoundsUpOnlyWithARemainder) {
    EXPECT_EQ(CeilDiv(0, 7), 0);
    EXPECT_EQ(CeilDiv(14, 7), 2);
    EXPECT_EQ(CeilDiv(15, 7), 3);
    // 999 times 5005005 is 4999999995, which leaves 5 over, so the quotient goes up by one.
    EXPECT_EQ(CeilDiv(5000000000, 999), 5005006);
    EXPECT_EQ(CeilDiv(INT64_MAX, 1), INT64_MAX);
    // Adding the divisor less one before dividing would overflow here. INT64_MAX is odd, so
    // halving it leaves a remainder and rounds up.
    EXPECT_EQ(CeilDiv(INT64_MAX, 2), INT64_MAX / 2 + 1);
}

TEST(SplitPlanTest, SizeUnitsInListOrder) {
    const char* texts[] = {"KB", "KiB", "MB", "MiB", "GB", "GiB"};
    const std::int64_t bytes[] = {1000, 1024, 1000000, 1048576, 1000000000, 1073741824};
    // Stops the test on a wrong count, before the loop can index past the six expected entries.
    ASSERT_EQ(SizeUnits.size(), 6u);
    for (std::size_t i = 0; i < SizeUnits.size(); ++i) {
        EXPECT_EQ(SizeUnits[i].Text, texts[i]);
        EXPECT_EQ(SizeUnits[i].Bytes, bytes[i]);
    }
    // Looked up by text, so a change to the list that leaves the default index behind fails here.
    EXPECT_EQ(SizeUnits[kDefaultSizeUnitIndex].Text, "MB");
}

// One row of the table: a file size and the requested values, then what the analysis must return
// for them.
struct AnalysisCase {
    const char* label;
    std::int64_t size;
    std::int32_t parts;
    int unit;
    std::int32_t sizeValue;
    // Decimal separator of the megabyte label: with a comma, "5,000 MB" still means five
    // megabytes.
    const char* separator;
    // expected
    std::int32_t partsMax;
    // The requested count after bounding: 500 parts of a 100-byte file become 100, one byte each.
    std::int32_t partsUsed;
    const char* infoMB;
    // Smallest part size, in the chosen unit, that needs no more than 999 parts. For 5000000000
    // bytes in KB, 5005 would still leave a remainder after 999 parts, so the minimum is 5006.
    std::int32_t sizeMin;
    std::int32_t sizeUsed;
    const char* infoParts;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// AnalysisCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const AnalysisCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitAnalysisTest : public ::testing::TestWithParam<AnalysisCase> {};

TEST_P(SplitAnalysisTest, BoundsValuesAndLabels) {
    const AnalysisCase& c = GetParam();
    // One call answers both questions independently: for 10000000 bytes, 2 parts give 5.000 MB
    // each, while a part size of 1 MB gives 10 parts.
    const SplitAnalysis a =
        AnalyseSplitSize(c.size, "movie.avi", {c.parts, c.unit, c.sizeValue}, c.separator);
    EXPECT_FALSE(a.Refused);
    EXPECT_TRUE(a.SetStatus);
    EXPECT_EQ(a.StatusText, "Size of movie.avi : " + std::to_string(c.size) + " bytes");
    EXPECT_EQ(a.PartsMin, 2);
    // The lower of the file size in bytes and 999: 998 bytes allow 998 parts, 1000 bytes allow
    // 999.
    EXPECT_EQ(a.PartsMax, c.partsMax);
    EXPECT_EQ(a.Parts, c.partsUsed);
    // Counted in units of 1000000 bytes whatever unit is chosen: 123456789 bytes in 4 parts show
    // 30.864 although that case selects MiB.
    EXPECT_EQ(a.InfoMB, c.infoMB);
    EXPECT_EQ(a.SizeMin, c.sizeMin);
    // The upper bound ignores the file size, so a part may be larger than the whole file and the
    // label then reports 1 part.
    EXPECT_EQ(a.SizeMax, 999999999);
    EXPECT_EQ(a.SizeValue, c.sizeUsed);
    // Follows from the bounded size, not the requested one: 1 KB is lifted to 5006 KB, and
    // 5000000000 / 5006000 rounds up to 999.
    EXPECT_EQ(a.InfoParts, c.infoParts);
}

// clang-format off
const AnalysisCase kAnalysisCases[] = {
    // label                size        P    unit S     sep  max  P'   MB label                             min   S'    parts label
    {"TenMB_2_MB_1",        10000000,   2,   MB,  1,    ".", 999, 2,   "equal parts of 5.000 MB each",      1,    1,    "10 parts to generate."},
    {"TenMB_3_MB_3",        10000000,   3,   MB,  3,    ".", 999, 3,   "equal parts of 3.333 MB each",      1,    3,    "4 parts to generate."},
    {"Odd_4_MiB_10",        123456789,  4,   MiB, 10,   ".", 999, 4,   "equal parts of 30.864 MB each",     1,    10,   "12 parts to generate."},
    {"FiveGB_KB_Lifts",     5000000000, 7,   KB,  1,    ".", 999, 7,   "equal parts of 714.286 MB each",    5006, 5006, "999 parts to generate."},
    {"FiveGB_GB_Keeps",     5000000000, 7,   GB,  5006, ".", 999, 7,   "equal parts of 714.286 MB each",    1,    5006, "1 parts to generate."},
    {"TenBytes",            10,         6,   KB,  1,    ".", 10,  6,   "equal parts of 0.000 MB each",      1,    1,    "1 parts to generate."},
    {"TwoBytes",            2,          2,   MB,  1,    ".", 2,   2,   "equal parts of 0.000 MB each",      1,    1,    "1 parts to generate."},
    {"Bytes998",            998,        2,   KB,  1,    ".", 998, 2,   "equal parts of 0.000 MB each",      1,    1,    "1 parts to generate."},
    {"Bytes999",            999,        999, KB,  1,    ".", 999, 999, "equal parts of 0.000 MB each",      1,    1,    "1 parts to generate."},
    {"Bytes1000",           1000,       2,   KB,  1,    ".", 999, 2,   "equal parts of 0.001 MB each",      1,    1,    "1 parts to generate."},
    {"PartsDropToSize",     100,        500, MB,  1,    ".", 100, 100, "equal parts of 0.000 MB each",      1,    1,    "1 parts to generate."},
    {"CommaSeparator",      10000000,   2,   MB,  1,    ",", 999, 2,   "equal parts of 5,000 MB each",      1,    1,    "10 parts to generate."},
    // Halves round up: binary floating point would print 0.000 and 6172.839 here.
    {"HalfRoundsUp",        2500,       5,   MB,  1,    ".", 999, 5,   "equal parts of 0.001 MB each",      1,    1,    "1 parts to generate."},
    {"LargeHalfRoundsUp",   12345679000, 2,  MB,  1,    ".", 999, 2,   "equal parts of 6172.840 MB each",   13,   13,   "950 parts to generate."},
    {"BelowHalfRoundsDown", 12345678999, 2,  MB,  13,   ".", 999, 2,   "equal parts of 6172.839 MB each",   13,   13,   "950 parts to generate."},
    // Exactly 999 parts of one unit, and one byte more needs a bigger part.
    {"Exactly999Units",     999000,     2,   KB,  1,    ".", 999, 2,   "equal parts of 0.500 MB each",      1,    1,    "999 parts to generate."},
    {"OneByteOver999Units", 999001,     2,   KB,  1,    ".", 999, 2,   "equal parts of 0.500 MB each",      2,    2,    "500 parts to generate."},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(SplitPlan, SplitAnalysisTest, ::testing::ValuesIn(kAnalysisCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SplitAnalysisFailureTest, MissingAndEmptyFilesCannotBeMeasured) {
    for (const std::int64_t size : {std::int64_t{-1}, std::int64_t{0}}) {
        // 500 parts and size 7 are distinctive inputs, so the checks below can tell that a refusal
        // hands them back unchanged.
        const SplitAnalysis a = AnalyseSplitSize(size, "movie.avi", {500, MB, 7}, ".");
        ASSERT_TRUE(a.Refused) << size;
        EXPECT_EQ(a.Refused->Message, "Could not calculate the filesize");
        EXPECT_FALSE(a.SetStatus); // the status line keeps its previous text
        EXPECT_TRUE(a.InfoMB.empty());
        EXPECT_TRUE(a.InfoParts.empty());
        EXPECT_EQ(a.Parts, 500);
        EXPECT_EQ(a.SizeValue, 7);
    }
}

// Two parts are the minimum, which one byte cannot fill. Unlike an unmeasurable file, this one
// still updates the status line before it is refused.
TEST(SplitAnalysisFailureTest, OneByteFileShowsItsSizeThenIsTooSmall) {
    const SplitAnalysis a = AnalyseSplitSize(1, "movie.avi", {2, MB, 1}, ".");
    ASSERT_TRUE(a.Refused);
    EXPECT_EQ(a.Refused->Message, "File too small to be splitted");
    EXPECT_TRUE(a.SetStatus);
    EXPECT_EQ(a.StatusText, "Size of movie.avi : 1 bytes");
    EXPECT_TRUE(a.InfoMB.empty());
}

// Valid indexes run from 0 to 5, so 6 and -1 are the nearest values outside. The size and the
// other inputs are acceptable, leaving the index as the cause of the exception.
TEST(SplitAnalysisFailureTest, UnitIndexOutsideTheListIsRejected) {
    EXPECT_THROW(AnalyseSplitSize(100, "x", {2, 6, 1}, "."), std::out_of_range);
    EXPECT_THROW(AnalyseSplitSize(100, "x", {2, -1, 1}, "."), std::out_of_range);
}

TEST(SplitAnalyseFileTest, MeasuresTheFileByNameEachTime) {
    TempDir dir;
    // The space in the name and the folder in front of it show that the status text carries the
    // bare file name, unaltered.
    const std::string path = dir.Write("clip one.bin", std::string(3000, 'x'));
    SplitAnalysis a = AnalyseSplitFile(path, {2, KB, 1}, ".");
    EXPECT_EQ(a.StatusText, "Size of clip one.bin : 3000 bytes");
    EXPECT_EQ(a.InfoParts, "3 parts to generate.");

    WriteAll(path, std::string(5000, 'x')); // the file grew since it was loaded
    // The same path and choices as before: a remembered size of 3000 would again give 3 parts
    // instead of 5.
    a = AnalyseSplitFile(path, {2, KB, 1}, ".");
    EXPECT_EQ(a.Size, 5000);
    EXPECT_EQ(a.InfoParts, "5 parts to generate.");

    // Nothing was written under this name, so a missing file ends in the same message as a size of
    // zero or below.
    EXPECT_EQ(AnalyseSplitFile(dir.Path("gone"), {2, KB, 1}, ".").Refused->Message,
              "Could not calculate the filesize");
    // A folder is no file to split.
    EXPECT_EQ(AnalyseSplitFile(dir.Folder(), {2, KB, 1}, ".").Refused->Message,
              "Could not calculate the filesize");
}

} // namespace
} // namespace trevo::test
