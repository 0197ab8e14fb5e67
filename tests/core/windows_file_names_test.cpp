// Names made safe for Windows: refused characters, names Windows would shorten, reserved
// device names with and without extensions, and names that only look like them; and the
// extended-length form of long paths.
#include "platform/windows_file_names.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <ostream>
#include <string>

namespace trevo::test {
namespace {

struct NameCase {
    std::string name;
    std::string safe;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.name << "\" -> \"" << c.safe << '"';
}

class WindowsNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(WindowsNameTest, GivesTheSafeName) {
    EXPECT_EQ(WindowsSafeFileName(GetParam().name), GetParam().safe);
}

INSTANTIATE_TEST_SUITE_P(
    Unchanged, WindowsNameTest,
    ::testing::Values(NameCase{"report.pdf", "report.pdf"}, NameCase{".hidden", ".hidden"},
                      NameCase{"a b.c d", "a b.c d"}, NameCase{" lead", " lead"},
                      NameCase{"a..b", "a..b"},
                      NameCase{"\xCE\xB1\xCE\xB2.txt", "\xCE\xB1\xCE\xB2.txt"},
                      NameCase{"[1]x=y;z,#%&'()+@^`{}~!$", "[1]x=y;z,#%&'()+@^`{}~!$"}));

INSTANTIATE_TEST_SUITE_P(RefusedCharacters, WindowsNameTest,
                         ::testing::Values(NameCase{"a<b>c", "a_b_c"}, NameCase{"c:d", "c_d"},
                                           NameCase{"say \"hi\"", "say _hi_"},
                                           NameCase{"a|b?c*", "a_b_c_"},
                                           NameCase{"tab\there", "tab_here"},
                                           NameCase{std::string("x\x01y\x1Fz\x7F", 6), "x_y_z\x7F"},
                                           NameCase{std::string("nul\0byte", 8), "nul_byte"},
                                           NameCase{"?", "_"},
                                           // Once the colon is gone no device is named any more.
                                           NameCase{"aux:stream", "aux_stream"}));

// A stored name that is no UTF-8 (Latin-1 bytes, a sequence cut short, a surrogate, an
// overlong form) has no UTF-16 form: each broken piece becomes one "_".
INSTANTIATE_TEST_SUITE_P(
    BrokenUtf8, WindowsNameTest,
    ::testing::Values(NameCase{"caf\xE9", "caf_"}, NameCase{"caf\xE9.txt", "caf_.txt"},
                      NameCase{"\xCE\xB1\xCE", "\xCE\xB1_"}, NameCase{"a\xE2\x82z", "a_z"},
                      NameCase{"\xED\xA0\x80x", "___x"}, NameCase{"\xC0\xAF", "__"},
                      NameCase{"\xFF\xFE", "__"}, NameCase{"con\xE9", "con_"}));

// Windows drops dots and spaces at the end of a name; they are kept visible instead.
INSTANTIATE_TEST_SUITE_P(TrailingDotsAndSpaces, WindowsNameTest,
                         ::testing::Values(NameCase{"name.", "name_"},
                                           NameCase{"name. .", "name___"},
                                           NameCase{"name ", "name_"}, NameCase{".", "_"},
                                           NameCase{"..", "__"}, NameCase{"   ", "___"},
                                           NameCase{"con.", "con_"}, NameCase{"", "_"}));

INSTANTIATE_TEST_SUITE_P(
    ReservedDeviceNames, WindowsNameTest,
    ::testing::Values(NameCase{"CON", "_CON"}, NameCase{"con", "_con"}, NameCase{"Prn", "_Prn"},
                      NameCase{"aux.h", "_aux.h"}, NameCase{"NUL.txt", "_NUL.txt"},
                      NameCase{"con.txt", "_con.txt"}, NameCase{"Com1.tar.gz", "_Com1.tar.gz"},
                      NameCase{"COM9", "_COM9"}, NameCase{"com0", "_com0"},
                      NameCase{"LPT1", "_LPT1"}, NameCase{"lpt9.doc", "_lpt9.doc"},
                      NameCase{"nul .txt", "_nul .txt"}, NameCase{"CONIN$", "_CONIN$"},
                      NameCase{"conout$.log", "_conout$.log"},
                      NameCase{"COM\xC2\xB9", "_COM\xC2\xB9"},
                      NameCase{"lpt\xC2\xB3.txt", "_lpt\xC2\xB3.txt"}, NameCase{"con ", "con_"}));

INSTANTIATE_TEST_SUITE_P(LookAlikes, WindowsNameTest,
                         ::testing::Values(NameCase{"CONSOLE", "CONSOLE"}, NameCase{"icon", "icon"},
                                           NameCase{"COM10", "COM10"}, NameCase{"LPT", "LPT"},
                                           NameCase{"COM", "COM"}, NameCase{"nul_", "nul_"},
                                           NameCase{"xcon.txt", "xcon.txt"},
                                           NameCase{"COM\xC2\xB4", "COM\xC2\xB4"},
                                           NameCase{"_con", "_con"}, NameCase{" con", " con"},
                                           NameCase{"my.con", "my.con"}));

// ---- The extended-length form of long paths ------------------------------------------------

struct LongPathCase {
    const wchar_t* full;
    const wchar_t* extended;
};

void PrintTo(const LongPathCase& c, std::ostream* os) {
    *os << std::string(c.full, c.full + std::wcslen(c.full));
}

class ExtendedLengthPathTest : public ::testing::TestWithParam<LongPathCase> {};

TEST_P(ExtendedLengthPathTest, GivesTheFormTheSystemTakesAsItStands) {
    EXPECT_EQ(ExtendedLengthPath(GetParam().full), GetParam().extended);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ExtendedLengthPathTest,
    ::testing::Values(LongPathCase{LR"(C:\data\a.txt)", LR"(\\?\C:\data\a.txt)"},
                      LongPathCase{LR"(z:\)", LR"(\\?\z:\)"},
                      LongPathCase{LR"(\\server\share\a.txt)", LR"(\\?\UNC\server\share\a.txt)"},
                      // Already in the form, or a device: as they are.
                      LongPathCase{LR"(\\?\C:\data\a.txt)", LR"(\\?\C:\data\a.txt)"},
                      LongPathCase{LR"(\\?\UNC\server\share)", LR"(\\?\UNC\server\share)"},
                      LongPathCase{LR"(\\.\COM1)", LR"(\\.\COM1)"},
                      // Not full paths: the system's own rules apply to them.
                      LongPathCase{LR"(C:data\a.txt)", LR"(C:data\a.txt)"},
                      LongPathCase{LR"(data\a.txt)", LR"(data\a.txt)"},
                      LongPathCase{LR"(\data\a.txt)", LR"(\data\a.txt)"},
                      LongPathCase{LR"(\\\x)", LR"(\\\x)"}, LongPathCase{L"", L""}));

// A name of more than 255 characters stays in the short form, which the system refuses as
// too long; 255 is the longest name there is.
TEST(ExtendedLengthNameTest, KeepsThePathOfANameNoFileSystemHolds) {
    const std::wstring longest(255, L'x');
    EXPECT_EQ(ExtendedLengthPath(L"C:\\data\\" + longest + L"\\a"),
              L"\\\\?\\C:\\data\\" + longest + L"\\a");
    EXPECT_EQ(ExtendedLengthPath(L"C:\\data\\" + longest + L"x\\a"),
              L"C:\\data\\" + longest + L"x\\a");
}

} // namespace
} // namespace trevo::test
