// Reading PO catalogues (format, charsets, damaged input) and looking resource strings up in them.
#include "text/po_catalogue.h"

#include <gtest/gtest.h>

#include <ostream>

namespace trevo {

// Shows a differing entry field by field in a failure message.
void PrintTo(const PoEntry& e, std::ostream* os) {
    *os << "{ref \"" << e.Reference << "\", ctx \"" << e.Context << "\", id \"" << e.Msgid
        << "\", str \"" << e.Msgstr << "\"}";
}

namespace test {
namespace {

using Entries = std::vector<PoEntry>;
using Values = std::vector<std::string>;

// The header of a catalogue in the given charset, as PO editors write it.
std::string Header(const std::string& charset) {
    return "msgid \"\"\n"
           "msgstr \"\"\n"
           "\"Project-Id-Version: Trevo\\n\"\n"
           "\"MIME-Version: 1.0\\n\"\n"
           "\"Content-Type: text/plain; charset=" +
           charset +
           "\\n\"\n"
           "\"Content-Transfer-Encoding: 8bit\\n\"\n"
           "\n";
}

PoEntry Entry(std::string id, std::string str, std::string ref = "", std::string ctx = "") {
    return PoEntry{std::move(ref), std::move(ctx), std::move(id), std::move(str)};
}

// ---------------------------------------------------------------------------------------------
// The format: what each construct of a catalogue gives as entries.

struct ParseCase {
    const char* name;
    std::string bytes;
    Entries expected;
};

class PoParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PoParseTest, ReadsEntries) {
    EXPECT_EQ(ParsePoCatalogue(GetParam().bytes), GetParam().expected);
}

const ParseCase kParseCases[] = {
    {"Empty", "", {}},
    {"HeaderIsNoEntry", Header("UTF-8"), {}},
    {"CommentsAndReference",
     Header("UTF-8") + "# translator's note\n"
                       "#. extracted comment\n"
                       "#: unit1.join_done\n"
                       "#| msgid \"Join finished\"\n"
                       "msgid \"Join done\"\n"
                       "msgstr \"Unione completata\"\n",
     {Entry("Join done", "Unione completata", "unit1.join_done")}},
    // Colons inside the identifier read as dots; a trailing number is gettext's line number.
    {"ReferenceColonsAndLineNumber",
     "#: unit1:join_done\nmsgid \"a\"\nmsgstr \"1\"\n\n"
     "#: unit1.abort:12\nmsgid \"b\"\nmsgstr \"2\"\n\n"
     "#: unit1:split_done:7 other.pas:3\nmsgid \"c\"\nmsgstr \"3\"\n\n"
     "#: main.c:42\nmsgid \"d\"\nmsgstr \"4\"\n",
     {Entry("a", "1", "unit1.join_done"), Entry("b", "2", "unit1.abort"),
      Entry("c", "3", "unit1.split_done"), Entry("d", "4", "main.c")}},
    // Of several "#:" lines the first reference present counts.
    {"FirstReferenceOfSeveralLines",
     "#:\n#:   unit1.abort   unit1.cancel\n#: unit1.stop\nmsgid \"Abort\"\nmsgstr \"Stop\"\n",
     {Entry("Abort", "Stop", "unit1.abort")}},
    {"Escapes",
     R"(msgid "Tab\there"
msgstr "a\nb\tc\rd\"e\\f\ag\bh\fi\vj\101\x42\7\x4a\'\?")"
     "\n",
     {Entry("Tab\there", "a\nb\tc\rd\"e\\f\ag\bh\fi\vj"
                         "AB\7J'?")}},
    // Octal escapes take at most three digits, hex escapes two.
    {"EscapeLengths",
     R"(msgid "x"
msgstr "\1012\x414")"
     "\n",
     {Entry("x", "A2A4")}},
    {"MultiLineStrings",
     "msgid \"\"\n\"Join \"\n  \"done\"\n"
     "msgstr \"\"\n\"Η ένωση\\n\"\n\"ολοκληρώθηκε\"\n",
     {Entry("Join done", "Η ένωση\nολοκληρώθηκε")}},
    {"SeveralStringsOnOneLine",
     "msgid \"Join\" \" done\"\nmsgstr \"a\"\t\"b\"  \n",
     {Entry("Join done", "ab")}},
    {"CrLfLineEnds",
     "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-7\\n\"\r\n\r\n"
     "#: unit1.abort\r\nmsgid \"Abort\"\r\nmsgstr \"\"\r\n\"\xB6\xEA\xF5\xF1\xEF\"\r\n\r\n"
     "msgid \"Split\"\r\nmsgstr \"x\"\r\n",
     {Entry("Abort", "Άκυρο", "unit1.abort"), Entry("Split", "x")}},
    {"LoneCrLineEnds",
     "msgid \"a\"\rmsgstr \"1\"\r\rmsgid \"b\"\rmsgstr \"2\"\r",
     {Entry("a", "1"), Entry("b", "2")}},
    {"NoNewlineAtEnd", "msgid \"a\"\nmsgstr \"1\"", {Entry("a", "1")}},
    {"ByteOrderMark",
     "\xEF\xBB\xBF#: unit1.abort\nmsgid \"Abort\"\nmsgstr \"Άκυρο\"\n",
     {Entry("Abort", "Άκυρο", "unit1.abort")}},
    // The editor that wrote the mark saved UTF-8, whatever the old header still says.
    {"ByteOrderMarkOutweighsHeader",
     "\xEF\xBB\xBF" + Header("ISO-8859-7") + "msgid \"Abort\"\nmsgstr \"Άκυρο\"\n",
     {Entry("Abort", "Άκυρο")}},
    // Entries follow each other without blank lines, as long as each keyword is in order.
    {"NoBlankLinesBetweenEntries",
     "msgid \"a\"\nmsgstr \"1\"\n#: unit1.b\nmsgid \"b\"\nmsgstr \"2\"\nmsgctxt \"c\"\nmsgid "
     "\"c\"\nmsgstr \"3\"\nmsgid \"d\"\nmsgstr \"4\"\n",
     {Entry("a", "1"), Entry("b", "2", "unit1.b"), Entry("c", "3", "", "c"), Entry("d", "4")}},
    // Blank lines inside an entry are space, as to gettext: comments before one still belong
    // to the entry after it.
    {"BlankLinesInsideEntries",
     "msgid \"a\"\n\nmsgstr \"1\"\n\n"
     "#: unit1.abort\n#, fuzzy\n\nmsgid \"Abort\"\nmsgstr \"x\"\n\n"
     "#: unit1.split\n\nmsgid \"Split\"\nmsgstr \"y\"\n",
     {Entry("a", "1"), Entry("Abort", "x", "unit1.abort"), Entry("Split", "y", "unit1.split")}},
    {"Context",
     "msgctxt \"menu\"\nmsgid \"Join\"\nmsgstr \"Unisci\"\n\n"
     "msgctxt \"\"\n\"tab\"\nmsgid \"Join\"\nmsgstr \"Unione\"\n",
     {Entry("Join", "Unisci", "", "menu"), Entry("Join", "Unione", "", "tab")}},
    // msgstr[0] is the text of the singular; the other forms and msgid_plural are dropped.
    {"PluralForms",
     "#: unit1.parts\nmsgid \"%s part\"\nmsgid_plural \"%s parts\"\n"
     "msgstr[0] \"%s parte\"\nmsgstr[1] \"%s parti\"\n\n"
     "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[1] \"αρχεία\"\nmsgstr[0] \"\"\n\"αρχείο\"\n\n"
     "msgid \"folder\"\nmsgid_plural \"folders\"\nmsgstr[0] \"\"\nmsgstr[1] \"cartelle\"\n",
     {Entry("%s part", "%s parte", "unit1.parts"), Entry("file", "αρχείο")}},
    // A translation marked fuzzy is still a translation; no flag drops an entry.
    {"FlagsKeepTheEntry",
     "#, fuzzy\nmsgid \"a\"\nmsgstr \"1\"\n\n"
     "#, c-format, fuzzy\nmsgid \"b\"\nmsgstr \"2\"\n\n"
     "#, c-format,no-wrap\nmsgid \"c\"\nmsgstr \"3\"\n\n"
     "#, fuzzy-ish\nmsgid \"d\"\nmsgstr \"4\"\n\n"
     "#, fuzzy\nmsgid \"e\"\nmsgstr \"\"\n",
     {Entry("a", "1"), Entry("b", "2"), Entry("c", "3"), Entry("d", "4")}},
    // An obsolete entry, its comments included, gives nothing and lends nothing to the next.
    {"ObsoleteLeftOut",
     "#: unit1.abort\n#, fuzzy\n#~ msgid \"Abort\"\n#~ msgstr \"Old\"\n"
     "#~ \"more\"\n\n#~| msgid \"Older\"\n#~ msgid \"b\"\n#~ msgstr \"2\"\n"
     "msgid \"Split\"\nmsgstr \"Dividi\"\n",
     {Entry("Split", "Dividi")}},
    {"UntranslatedLeftOut", "msgid \"a\"\nmsgstr \"\"\n\nmsgid \"b\"\nmsgstr \"\" \"\"\n", {}},
    // Garbage between and inside entries is passed over; a string after garbage or after a
    // blank line continues nothing.
    {"GarbageLines",
     "this is not a PO line\nmsgid \"a\"\nmsgstr \"1\"\n\n\"stray string\"\n"
     "msgidx \"b\"\nmsgstr[x] \"c\"\nmsgid \"d\"\n]]garbage\nmsgstr \"4\"\n"
     "still garbage\n\"not part of 4\"\n"
     "msgstr \"second msgstr\"\n\nmsgid \"e\"\nmsgstr \"5\"\n",
     {Entry("a", "1"), Entry("d", "4"), Entry("e", "5")}},
    // A broken string loses its own entry, not the ones after it.
    {"UnterminatedStrings",
     "msgid \"a\nmsgstr \"1\"\n\n"
     "msgid \"b\"\nmsgstr \"\"\n\"half\n\n"
     "msgid \"c\"\nmsgstr \"3\" trailing\n\n"
     "msgid \"d\"\nmsgstr \"ends in a backslash\\\n\n"
     "msgid \"e\"\nmsgstr \"\\x\"\n\n"
     "msgid \"f\"\nmsgstr \"\\777\"\n\n"
     "msgid\nmsgstr \"no msgid string\"\n\n"
     "msgid \"g\"\nmsgstr \"7\"\n",
     {Entry("g", "7")}},
    {"KeywordsWithoutMsgid",
     "msgstr \"orphan\"\nmsgid_plural \"orphans\"\nmsgstr[0] \"orphan\"\n\nmsgid \"a\"\nmsgstr "
     "\"1\"\n",
     {Entry("a", "1")}},
    {"MsgidWithoutMsgstr",
     "msgid \"a\"\n\nmsgid \"b\"\nmsgid \"c\"\nmsgstr \"3\"\n",
     {Entry("c", "3")}},
    {"Indented", "  #: unit1.a\n\tmsgid \"a\"\n  msgstr \"1\"\n", {Entry("a", "1", "unit1.a")}},
};

INSTANTIATE_TEST_SUITE_P(PoFormat, PoParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Charsets: msgid, msgstr, context and reference are all read in the header's charset.

struct CharsetCase {
    const char* name;
    std::string charset; // empty: no header at all
    std::string bytes;   // as the msgstr's bytes in the file
    std::string utf8;
};

class PoCharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(PoCharsetTest, ConvertsToUtf8) {
    const CharsetCase& c = GetParam();
    const std::string header = c.charset.empty() ? "" : Header(c.charset);
    const auto entries =
        ParsePoCatalogue(header + "#: unit1.x\nmsgctxt \"" + c.bytes + "\"\nmsgid \"" + c.bytes +
                         "!\"\nmsgstr \"" + c.bytes + "\"\n");
    EXPECT_EQ(entries, Entries{Entry(c.utf8 + "!", c.utf8, "unit1.x", c.utf8)});
}

const CharsetCase kCharsetCases[] = {
    {"Utf8", "UTF-8", "\xCE\xB1\xE2\x82\xAC\xF0\x9F\x98\x80", "α€😀"},
    {"Utf8LowerCase", "utf8", "\xCE\xB1", "α"},
    {"NoHeaderIsUtf8", "", "\xCE\xB1", "α"},
    {"TemplatePlaceholderIsUtf8", "CHARSET", "\xCE\xB1", "α"},
    {"AsciiIsUtf8", "US-ASCII", "\xCE\xB1", "α"},
    {"UnknownCharsetIsUtf8", "KOI8-R", "\xCE\xB1\xE1", "α\uFFFD"},
    // ISO-8859-7 (2003): Ά sits at 0xB6 here; 0xA2 is a quotation mark.
    {"Iso8859_7", "ISO-8859-7", "\xE1\xC1\xF9\xB6\xDC\xA2\xA4\xA5\xAA\xC0\x80", "αΑωΆά’€₯ͺΐ\u0080"},
    {"Iso8859_7Undefined", "ISO-8859-7", "\xAE\xD2\xFF", "\uFFFD\uFFFD\uFFFD"},
    {"Iso8859_7Aliases", "iso8859-7", "\xE1", "α"},
    {"Iso8859_7AliasWithYear", "ISO_8859-7:1987", "\xE1", "α"},
    {"Iso8859_7AliasGreek", "greek", "\xE1", "α"},
    // Windows-1253: Ά at 0xA2, Windows punctuation below 0xA0.
    {"Windows1253", "Windows-1253", "\xA2\xA1\xE1\xD3\x80\x93\x94\xB5", "Ά΅αΣ€“”\u00B5"},
    {"Windows1253Undefined", "windows-1253", "\x81\x88\xAA\xD2\xFF",
     "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"Windows1253Alias", "CP1253", "\xA2", "Ά"},
    {"Iso8859_1", "ISO-8859-1", "\xE8\xA4\xFF\x80", "è¤ÿ\u0080"},
    {"Iso8859_1Alias", "Latin1", "\xE8", "è"},
    {"Iso8859_15", "ISO-8859-15", "\xA4\xA6\xBC\xBE\xE8", "€ŠŒŸè"},
    {"Iso8859_15Alias", "latin-9", "\xA4", "€"},
    {"Windows1252", "Windows-1252", "\x80\x8A\x9F\xE8\x81\x8D\x8F\x90\x9D",
     "€ŠŸè\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"Windows1252Alias", "cp1252", "\x80", "€"},
    // Invalid UTF-8: one U+FFFD per maximal invalid part, the text after it kept.
    {"InvalidUtf8Lead", "UTF-8",
     "a\xFF"
     "b\x80"
     "c",
     "a\uFFFDb\uFFFDc"},
    {"InvalidUtf8Truncated", "UTF-8",
     "a\xE2\x82"
     "b\xF0\x9F\x98",
     "a\uFFFDb\uFFFD"},
    {"InvalidUtf8Overlong", "UTF-8", "\xC0\xAF\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"InvalidUtf8Surrogate", "UTF-8", "\xED\xA0\x80\xED\x9F\xBF", "\uFFFD\uFFFD\uFFFD\uD7FF"},
    {"InvalidUtf8BeyondUnicode", "UTF-8", "\xF4\x90\x80\x80\xF4\x8F\xBF\xBF",
     "\uFFFD\uFFFD\uFFFD\uFFFD\U0010FFFF"},
    // Bytes given as escapes are in the file's charset as well.
    {"EscapedBytes", "ISO-8859-7", "\\xe1\\341", "αα"},
    {"EscapedInvalidUtf8", "UTF-8", "\\xff\\316\\261", "\uFFFDα"},
};

INSTANTIATE_TEST_SUITE_P(PoCharsets, PoCharsetTest, ::testing::ValuesIn(kCharsetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Where the charset comes from: the header, whether it stands first, is fuzzy or writes the
// Content-Type line in its own way.
TEST(PoHeaderTest, CharsetFoundInAnyHeaderLayout) {
    const std::string entry = "msgid \"Abort\"\nmsgstr \"\xB6\xEA\xF5\xF1\xEF\"\n";
    const std::string headers[] = {
        "#, fuzzy\n" + Header("ISO-8859-7"),
        "msgid \"\"\nmsgstr \"content-type:text/plain;CHARSET=iso-8859-7;\\n\"\n\n",
        "msgid \"\"\nmsgstr \"X-Note: once charset=UTF-8\\n\"\n"
        "\"Content-Type: text/plain; charset=\\\"ISO-8859-7\\\" \\n\"\n\n",
        "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; \"\n\"charset=ISO-8859-7\\n\"\n\n",
    };
    for (const std::string& header : headers) {
        SCOPED_TRACE(header);
        EXPECT_EQ(ParsePoCatalogue(header + entry), Entries{Entry("Abort", "Άκυρο")});
    }
    // A header after the entries still names the charset of the whole file.
    EXPECT_EQ(ParsePoCatalogue(entry + "\n" + Header("ISO-8859-7")),
              Entries{Entry("Abort", "Άκυρο")});
}

TEST(PoHeaderTest, OnlyTheHeaderNamesTheCharset) {
    // A Content-Type line in a translation, or in a context entry with an empty msgid, is text.
    const std::string bytes = "msgctxt \"c\"\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; "
                              "charset=ISO-8859-7\\n\"\n\n"
                              "msgid \"Type\"\nmsgstr \"Content-Type: x; charset=CP1253\\n\"\n\n"
                              "msgid \"Abort\"\nmsgstr \"\xCE\xB1\"\n";
    EXPECT_EQ(ParsePoCatalogue(bytes),
              (Entries{Entry("Type", "Content-Type: x; charset=CP1253\n"), Entry("Abort", "α")}));
}

// ---------------------------------------------------------------------------------------------
// Lookup: which entry gives each resource string its value.

const ResourceDefault kStrings[] = {
    {"unit1.join_done", "Join done"},
    {"unit1.abort", "Abort"},
    {"unit1.tab_join", "Join"},
    {"unit1.join", "Join"},
};
const Values kEnglish = {"Join done", "Abort", "Join", "Join"};

struct LookupCase {
    const char* name;
    std::string catalogue;
    Values expected;
};

class PoLookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(PoLookupTest, GivesValues) {
    EXPECT_EQ(TranslateStrings(ParsePoCatalogue(GetParam().catalogue), kStrings),
              GetParam().expected);
}

const LookupCase kLookupCases[] = {
    {"Empty", "", kEnglish},
    // Loading a catalogue without translations puts every string back to English.
    {"NothingTranslated",
     Header("UTF-8") + "#: unit1.join_done\nmsgid \"Join done\"\nmsgstr \"\"\n\n"
                       "#, fuzzy\nmsgid \"Abort\"\nmsgstr \"\"\n",
     kEnglish},
    {"MsgidOnly",
     "msgid \"Join done\"\nmsgstr \"Η ένωση ολοκληρώθηκε\"\n",
     {"Η ένωση ολοκληρώθηκε", "Abort", "Join", "Join"}},
    // The identifier wins over a msgid match, whichever comes first in the file.
    {"IdentifierWinsOverMsgid",
     "msgid \"Abort\"\nmsgstr \"by text\"\n\n"
     "#: unit1.abort\nmsgid \"Abort the job\"\nmsgstr \"by name\"\n\n"
     "#: unit1.join\nmsgid \"Join\"\nmsgstr \"Unisci\"\n\n"
     "msgid \"Join\"\nmsgstr \"Unione\"\n",
     {"Join done", "by name", "Unisci", "Unisci"}},
    // The same English under two names: each name finds its own entry.
    {"SameEnglishTwoNames",
     "#: unit1.tab_join\nmsgid \"Join\"\nmsgstr \"Unione\"\n\n"
     "#: unit1.join\nmsgid \"Join\"\nmsgstr \"Unisci\"\n",
     {"Join done", "Abort", "Unione", "Unisci"}},
    {"ColonInIdentifier",
     "#: unit1:abort\nmsgid \"Stop\"\nmsgstr \"Άκυρο\"\n",
     {"Join done", "Άκυρο", "Join", "Join"}},
    // An untranslated entry neither gives a value nor hides a later match.
    {"EmptyMsgstrIgnored",
     "#: unit1.abort\nmsgid \"Abort\"\nmsgstr \"\"\n\n"
     "msgid \"Abort\"\nmsgstr \"Interrompi\"\n\n"
     "#: unit1.join_done\nmsgid \"Join done\"\nmsgstr \"\"\n",
     {"Join done", "Interrompi", "Join", "Join"}},
    {"FirstOfDuplicates",
     "msgid \"Abort\"\nmsgstr \"first\"\n\nmsgid \"Abort\"\nmsgstr \"second\"\n\n"
     "#: unit1.join_done\nmsgid \"x\"\nmsgstr \"first\"\n\n"
     "#: unit1.join_done\nmsgid \"y\"\nmsgstr \"second\"\n",
     {"first", "first", "Join", "Join"}},
    // An entry with a context and no reference is found by its msgid like any other (the
    // first one in the file); one with a reference by its name too.
    {"ContextFoundByMsgid",
     "msgctxt \"menu\"\nmsgid \"Join\"\nmsgstr \"Unisci (menu)\"\n\n"
     "#: unit1.abort\nmsgctxt \"button\"\nmsgid \"Abort\"\nmsgstr \"Interrompi\"\n\n"
     "msgid \"Join\"\nmsgstr \"Unisci\"\n",
     {"Join done", "Interrompi", "Unisci (menu)", "Unisci (menu)"}},
    {"ContextAloneFoundByMsgid",
     "msgctxt \"status\"\nmsgid \"Join done\"\nmsgstr \"Unione completata\"\n",
     {"Unione completata", "Abort", "Join", "Join"}},
    // A fuzzy translation counts, by name and by msgid; an obsolete one never.
    {"FuzzyCountsObsoleteNot",
     "#, fuzzy\n#: unit1.abort\nmsgid \"Abort\"\nmsgstr \"fuzzy\"\n\n"
     "#, fuzzy\nmsgid \"Join\"\nmsgstr \"Unisci?\"\n\n"
     "#~ msgid \"Join done\"\n#~ msgstr \"obsolete\"\n",
     {"Join done", "fuzzy", "Unisci?", "Unisci?"}},
    {"PluralSingularForm",
     "msgid \"Abort\"\nmsgid_plural \"Aborts\"\nmsgstr[0] \"Άκυρο\"\nmsgstr[1] \"Άκυρα\"\n",
     {"Join done", "Άκυρο", "Join", "Join"}},
    {"GreekCatalogue",
     Header("ISO-8859-7") +
         "#: unit1.join_done\nmsgid \"Join done\"\nmsgstr \"\xC7 \xDD\xED\xF9\xF3\xE7 "
         "\xEF\xEB\xEF\xEA\xEB\xE7\xF1\xFE\xE8\xE7\xEA\xE5\"\n",
     {"Η ένωση ολοκληρώθηκε", "Abort", "Join", "Join"}},
};

INSTANTIATE_TEST_SUITE_P(PoLookup, PoLookupTest, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Catalogues built in code (not read from a file) follow the same rules.
TEST(PoLookupBuiltTest, EmptyMsgstrNeverMatches) {
    const Entries catalogue = {Entry("Abort", "", "unit1.abort"), Entry("Abort", "Stop"),
                               Entry("Join", "", "unit1.join")};
    const ResourceDefault strings[] = {{"unit1.abort", "Abort"}, {"unit1.join", "Join"}};
    EXPECT_EQ(TranslateStrings(catalogue, strings), (Values{"Stop", "Join"}));
    EXPECT_TRUE(TranslateStrings(catalogue, {}).empty());
}

} // namespace
} // namespace test
} // namespace trevo
