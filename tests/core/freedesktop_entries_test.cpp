// The texts of the freedesktop associations: Exec arguments quoted and escaped for the
// desktop entry, and our defaults taken out of mimeapps.list with everything else kept.
#include "desktop/freedesktop_entries.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace trevo::test {
namespace {

// One row of the quoting table. Both strings are compared byte for byte, so a row must spell out
// the quotes and backslashes it expects.
struct ExecCase {
    std::string argument;
    // Holds both layers of escaping at once, the one for the quoted argument and the one for a
    // string value, so one backslash in a path stands here as four.
    std::string written; // as it stands in the file
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ExecCase; without it a failing row would be shown as a dump of the object's bytes.
void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << c.argument;
}

class DesktopExecArgumentTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(DesktopExecArgumentTest, IsQuotedAndEscapedForTheFile) {
    EXPECT_EQ(DesktopExecArgument(GetParam().argument), GetParam().written);
}

// Quotes appear only when a character needs them, while "%" is doubled either way:
// "/opt/100%/trevo" stays bare and "/opt/50% \"off\"/trevo" gets both. A quote mark in a path
// becomes \" and then \\" in the file. A real tab or line break takes only the string-value step,
// so it ends as one backslash and a letter, which the raw strings spell literally. An empty
// argument becomes a bare pair of quotes. The rows have no name generator, so tests are numbered
// by position and a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecArgumentTest,
    ::testing::Values(
        ExecCase{"/opt/trevo/trevo", "/opt/trevo/trevo"},
        ExecCase{"/opt/a-b_c.d+e,f@g=h/trevo", "/opt/a-b_c.d+e,f@g=h/trevo"},
        ExecCase{"/opt/\xCE\xA4\xCF\x81\xCE\xAD\xCE\xB2\xCE\xBF/trevo",
                 "/opt/\xCE\xA4\xCF\x81\xCE\xAD\xCE\xB2\xCE\xBF/trevo"},
        // "%" starts a field code even outside quotes.
        ExecCase{"/opt/100%/trevo", "/opt/100%%/trevo"},
        ExecCase{"/opt/my apps/trevo", R"("/opt/my apps/trevo")"},
        ExecCase{"/opt/it's/trevo", R"("/opt/it's/trevo")"},
        ExecCase{"/opt/~me/trevo", R"("/opt/~me/trevo")"},
        ExecCase{"/opt/a;b&c|d<e>f*g?h#i(j)/trevo", R"("/opt/a;b&c|d<e>f*g?h#i(j)/trevo")"},
        // Escaped inside the quotes, then the backslash is escaped again as a string value.
        ExecCase{R"(/opt/say "hi"/trevo)", R"("/opt/say \\"hi\\"/trevo")"},
        ExecCase{"/opt/$HOME/trevo", R"("/opt/\\$HOME/trevo")"},
        ExecCase{"/opt/`id`/trevo", R"("/opt/\\`id\\`/trevo")"},
        ExecCase{R"(/opt/back\slash/trevo)", R"("/opt/back\\\\slash/trevo")"},
        ExecCase{"/opt/tab\there/trevo", R"("/opt/tab\there/trevo")"},
        ExecCase{"/opt/new\nline/trevo", R"("/opt/new\nline/trevo")"},
        ExecCase{"/opt/50% \"off\"/trevo", R"("/opt/50%% \\"off\\"/trevo")"},
        ExecCase{"", R"("")"}));

// One mimeapps.list before and after the edit; the types and the program to remove are the same
// for all rows and stand in the test body.
struct EditCase {
    // Serves as the printed value and, with its punctuation replaced, as the test's name, so it
    // has to be unique among the rows.
    const char* label;
    std::string before;
    std::string after; // equal to before when nothing changes
    // True only where the removal itself emptied the file: the row "empty file" also ends with no
    // text but expects false, since nothing was taken out.
    bool nothingLeft = false;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.label;
}

class RemoveDefaultApplicationTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(RemoveDefaultApplicationTest, TakesOutOnlyOurDefault) {
    const EditCase& c = GetParam();
    // Both types go in with one call, so a row can check that a single pass cleans lines of either
    // type.
    const MimeAppsEdit edit = RemoveDefaultApplication(
        c.before, {"application/x-trevo-lofi", "application/x-trevo-lofx"}, "trevo.desktop");
    EXPECT_EQ(edit.text, c.after);
    // The expected flag is derived from the row's two texts, so reporting a change without making
    // one fails, as does the reverse.
    EXPECT_EQ(edit.changed, c.before != c.after);
    EXPECT_EQ(edit.nothingLeft, c.nothingLeft);
}

// Ends with one line break and no blank line. Rows that need a separating blank line add their own
// "\n", and expecting exactly kOthers afterwards proves that the blank line went with the removed
// group.
const std::string kOthers = "[Added Associations]\n"
                            "text/plain=gedit.desktop;\n";

// Texts are compared whole, so separators count. A list that ended in a semicolon keeps it, and
// one without stays without: "trevo.desktop;b.desktop" becomes "b.desktop". In the row with
// spaces, those around the equals sign survive but the one before the semicolon goes. A group's
// header is dropped once the removal leaves it no entry or comment.
INSTANTIATE_TEST_SUITE_P(
    MimeAppsList, RemoveDefaultApplicationTest,
    ::testing::Values(
        EditCase{"line among other defaults",
                 "[Default Applications]\ntext/plain=gedit.desktop\n"
                 "application/x-trevo-lofi=trevo.desktop\nimage/png=eog.desktop\n",
                 "[Default Applications]\ntext/plain=gedit.desktop\nimage/png=eog.desktop\n"},
        EditCase{"list keeps the other programs",
                 "[Default Applications]\napplication/x-trevo-lofi=other.desktop;trevo.desktop;\n",
                 "[Default Applications]\napplication/x-trevo-lofi=other.desktop;\n"},
        EditCase{"list without a final semicolon",
                 "[Default Applications]\napplication/x-trevo-lofi=trevo.desktop;b.desktop\n",
                 "[Default Applications]\napplication/x-trevo-lofi=b.desktop\n"},
        EditCase{"spaces around the equals sign and the entries",
                 "[Default Applications]\nx/y=a.desktop\n"
                 "application/x-trevo-lofi = a.desktop ; trevo.desktop;\n"
                 "application/x-trevo-lofi =trevo.desktop\n",
                 "[Default Applications]\nx/y=a.desktop\napplication/x-trevo-lofi = a.desktop;\n"},
        EditCase{"group that xdg-mime added at the end goes with its blank line",
                 kOthers + "\n[Default Applications]\napplication/x-trevo-lofi=trevo.desktop\n",
                 kOthers},
        EditCase{"emptied group in the middle goes, the next group stays",
                 "[Default Applications]\napplication/x-trevo-lofi=trevo.desktop\n\n" + kOthers,
                 kOthers},
        EditCase{"group with a comment left stays",
                 "[Default Applications]\n# mine\napplication/x-trevo-lofi=trevo.desktop\n",
                 "[Default Applications]\n# mine\n"},
        EditCase{"file that held only our defaults",
                 "\n[Default Applications]\napplication/x-trevo-lofi=trevo.desktop\n"
                 "application/x-trevo-lofx=trevo.desktop\n",
                 "", true},
        EditCase{"both types in one list and on their own lines",
                 "[Default Applications]\napplication/x-trevo-lofx=a.desktop;trevo.desktop;\n"
                 "application/x-trevo-lofi=trevo.desktop\n",
                 "[Default Applications]\napplication/x-trevo-lofx=a.desktop;\n"},
        EditCase{"line ends and the missing last one are kept",
                 "# mine\r\n[Default Applications]\r\ntext/plain=gedit.desktop\r\n"
                 "application/x-trevo-lofi=trevo.desktop",
                 "# mine\r\n[Default Applications]\r\ntext/plain=gedit.desktop\r\n"},
        EditCase{"every default group is cleaned",
                 "[Default Applications]\na/b=c.desktop\napplication/x-trevo-lofi=trevo.desktop\n"
                 "[Default Applications]\napplication/x-trevo-lofi=trevo.desktop;\nd/e=f.desktop\n",
                 "[Default Applications]\na/b=c.desktop\n[Default Applications]\nd/e=f.desktop\n"},
        // What is not our default of our type stays as it is.
        EditCase{"another program is the default",
                 "[Default Applications]\n"
                 "application/x-trevo-lofi=other.desktop\n",
                 "[Default Applications]\napplication/x-trevo-lofi=other.desktop\n"},
        EditCase{"our program for another type",
                 "[Default Applications]\ntext/plain=trevo.desktop\n",
                 "[Default Applications]\ntext/plain=trevo.desktop\n"},
        EditCase{"a type that only begins like ours",
                 "[Default Applications]\napplication/x-trevo-lofix=trevo.desktop\n",
                 "[Default Applications]\napplication/x-trevo-lofix=trevo.desktop\n"},
        EditCase{"a program that only begins like ours",
                 "[Default Applications]\napplication/x-trevo-lofi=trevo.desktop.old\n",
                 "[Default Applications]\napplication/x-trevo-lofi=trevo.desktop.old\n"},
        EditCase{"added associations are not defaults",
                 "[Added Associations]\napplication/x-trevo-lofi=trevo.desktop;\n",
                 "[Added Associations]\napplication/x-trevo-lofi=trevo.desktop;\n"},
        EditCase{"empty file", "", ""}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the
        // label is copied and altered in place.
        std::string name = info.param.label;
        // The cast to unsigned char matters because std::isalnum is undefined for negative values
        // other than EOF, which a plain char can hold.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        // "empty file" gives "empty_file". Labels that differ only in punctuation would give the
        // same name, and GoogleTest stops on duplicates.
        return name;
    });

} // namespace
} // namespace trevo::test
