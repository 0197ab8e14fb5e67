// Path pieces, the digit test of the command line, UTF-8 sequences, the folder test, file
// identity, and the event throttle the window pays its event handling through.
#include "app/event_throttle.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace trevo::test {
namespace {

// One text and the answer expected for it. The texts include the empty one, signs, spaces at
// either end and a digit from another script.
struct DigitsCase {
    const char* text;
    bool digits;
};

class IsAllDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(IsAllDigitsTest, AcceptsOnlyAsciiDigits) {
    // The quotes in the message make an empty text or one with a space at its edge visible when a
    // case fails.
    EXPECT_EQ(IsAllDigits(GetParam().text), GetParam().digits) << "'" << GetParam().text << "'";
}

// Only the characters count, not the value: 99999999999 passes although it does not fit in 32
// bits, so a caller that converts the text still has to deal with overflow. The empty text is
// refused, and so is the Arabic-Indic three, whose UTF-8 bytes all lie above the ASCII range.
INSTANTIATE_TEST_SUITE_P(Texts, IsAllDigitsTest,
                         ::testing::Values(DigitsCase{"3", true}, DigitsCase{"0", true},
                                           DigitsCase{"99999999999", true}, DigitsCase{"", false},
                                           DigitsCase{"3x", false}, DigitsCase{"-3", false},
                                           DigitsCase{"+3", false}, DigitsCase{" 3", false},
                                           DigitsCase{"3 ", false}, DigitsCase{"٣", false},
                                           DigitsCase{"1.5", false}));

// The sequences of UTF-8 and where they break: what a reader replaces (or a terminal
// escapes) is the maximal invalid part, never more.
struct Utf8Case {
    // Becomes part of the test's name, so it must be unique in the suite and hold nothing
    // GoogleTest refuses there, such as spaces or hyphens.
    const char* label;
    std::string text;
    std::size_t length;  // of the sequence at 0
    std::size_t fitting; // when it is none: the bytes of the broken sequence
};

class Utf8SequenceTest : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8SequenceTest, LengthOrTheInvalidPart) {
    const Utf8Case& c = GetParam();
    std::size_t fitting = 0;
    // A length of 0 means there is no valid sequence at the offset. For E2 82 at the end of the
    // text both bytes could still begin a character, so the broken part is 2; for E0 80 80 the
    // second byte is already impossible after E0, so it is 1.
    EXPECT_EQ(Utf8SequenceAt(c.text, 0, &fitting), c.length);
    EXPECT_EQ(fitting, c.fitting);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8SequenceTest,
    ::testing::Values(Utf8Case{"Ascii",             "a\xff",             1, 0},
                      Utf8Case{"Control",           "\x01",              1, 0},
                      Utf8Case{"TwoBytes",          "\xce\xb1",         2, 0},
                      Utf8Case{"ThreeBytes",        "\xe2\x82\xac",    3, 0},
                      Utf8Case{"FourBytes",         "\xf0\x9f\x98\x80", 4, 0},
                      Utf8Case{"LoneContinuation",  "\x80",              0, 1},
                      Utf8Case{"NoLeadByte",        "\xff\x80",         0, 1},
                      Utf8Case{"Overlong",          "\xc0\xaf",         0, 1},
                      Utf8Case{"OverlongThree",     "\xe0\x80\x80",    0, 1},
                      Utf8Case{"Surrogate",         "\xed\xa0\x80",    0, 1},
                      Utf8Case{"BeyondUnicode",     "\xf4\x90\x80\x80", 0, 1},
                      Utf8Case{"CutShort",          "\xe2\x82",         0, 2},
                      Utf8Case{"BrokenOff",         "\xf0\x9f\x98" "a", 0, 3}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

struct PathCase {
    const char* path;
    const char* name;
    // Keeps its closing delimiter, so folder and name joined give the path back; empty when the
    // path has no delimiter.
    const char* folder;
    // Includes the dot, in the letter case of the path. Only the last dot of the name counts, and
    // a dot in a folder's name gives no extension.
    const char* ext;
};

class PathPiecesTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPiecesTest, SplitsNameFolderAndExtension) {
    const auto& c = GetParam();
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFilePath(c.path), c.folder);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathPiecesTest,
    ::testing::Values(PathCase{"/data/a.txt", "a.txt", "/data/", ".txt"},
                      PathCase{"/data/notes", "notes", "/data/", ""},
                      PathCase{"/data.d/notes", "notes", "/data.d/", ""},
                      PathCase{"/data/set.LoFi", "set.LoFi", "/data/", ".LoFi"},
                      PathCase{"/data/archive.tar.gz", "archive.tar.gz", "/data/", ".gz"},
                      PathCase{"a.lofx", "a.lofx", "", ".lofx"},
                      PathCase{"/data/", "", "/data/", ""},
                      PathCase{"/δεδομένα/αρχείο.lofi", "αρχείο.lofi", "/δεδομένα/", ".lofi"}));

TEST(PathText, UpperCaseIsAsciiOnlyAndDelimiterIsAddedOnce) {
    EXPECT_EQ(AsciiUpper(".LoFi"), ".LOFI");
    // The two UTF-8 bytes of the accented letter must come through unchanged.
    EXPECT_EQ(AsciiUpper("ä.lofx"), "ä.LOFX");
    // The system's delimiter is added: a backslash on Windows, where "/" counts too.
    const std::string delimiter(1, kPathDelimiter);
    EXPECT_EQ(IncludeTrailingDelimiter("/out"), "/out" + delimiter);
    EXPECT_EQ(IncludeTrailingDelimiter("/out/"), "/out/");
    // An empty folder does not stay empty: on POSIX the result names the root, not the current
    // folder.
    EXPECT_EQ(IncludeTrailingDelimiter(""), delimiter);
}

TEST(FileTests, FoldersFilesAndIdentity) {
    TempDir dir;
    const std::string file = dir.Write("a.txt", "abc");
    std::filesystem::create_directory(dir.Path("sub"));
    EXPECT_TRUE(IsDirectory(dir.Path("sub")));
    EXPECT_TRUE(IsDirectory(dir.Folder()));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_FALSE(IsDirectory(dir.Path("missing")));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.Path("sub")));
    EXPECT_EQ(FileSizeOf(file), 3);
    // -1 keeps a missing file apart from an empty one, whose size is 0.
    EXPECT_EQ(FileSizeOf(dir.Path("missing")), -1);
    EXPECT_EQ(FileSizeOf(dir.Path("sub")), -1);

    // The folder made above is needed here, since POSIX resolves ".." through a folder that
    // exists.
    EXPECT_TRUE(SameFile(file, dir.Path("sub/../a.txt")));
    std::filesystem::create_hard_link(file, dir.Path("link.txt"));
    EXPECT_TRUE(SameFile(file, dir.Path("link.txt")));
    // Same bytes in a separate file: identity is not a comparison of contents.
    dir.Write("b.txt", "abc");
    EXPECT_FALSE(SameFile(file, dir.Path("b.txt")));
    EXPECT_FALSE(SameFile(file, dir.Path("missing")));
}

TEST(EventThrottle, AnswersAtMostOncePerInterval) {
    // An hour is far longer than the test runs, so the later calls cannot fall due by themselves.
    EventThrottle slow(std::chrono::hours(1));
    EXPECT_TRUE(slow.Due()) << "the first call handles events";
    EXPECT_FALSE(slow.Due());
    EXPECT_FALSE(slow.Due());
    slow.Reset();
    EXPECT_TRUE(slow.Due());

    // With no interval two calls in the same clock tick must both be due.
    EventThrottle eager(std::chrono::milliseconds(0));
    EXPECT_TRUE(eager.Due());
    EXPECT_TRUE(eager.Due());
}

} // namespace
} // namespace trevo::test
