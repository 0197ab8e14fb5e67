// Loading a language's catalogue into the resource strings: which entry gives each string its
// value, what a catalogue that is missing, a folder or unreadable leaves alone, and the
// catalogues delivered in lang/, checked against the table of strings.
#include "text/languages.h"
#include "text/translation.h"

#include "file_faults.h"
#include "temp_dir.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "text/po_catalogue.h"
#include "text/texts.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>

namespace trevo::test {
namespace {

const char kUtf8Header[] = "msgid \"\"\n"
                           "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

std::string HeaderFor(const std::string& charset) {
    return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=" + charset + "\\n\"\n\n";
}

// Where the catalogue's path leads.
enum class At {
    File,           // a file with the case's bytes
    Nothing,        // no file at all
    Folder,         // a folder of that name
    UnreadableFile, // a file whose reading fails with EIO
};

struct LookupCase {
    const char* name;
    std::string bytes;
    At at;
    // The strings the catalogue translates; every other string must be English after a
    // catalogue was read, and keep its earlier value when none was.
    std::map<Rs, std::string> translated;
};

// Every string starts with a value of an earlier language, so that both "unchanged" and
// "back to English" show.
std::string Earlier(const ResourceString& s) {
    return std::string("earlier: ") + s.english;
}

class TranslationTest : public ::testing::TestWithParam<LookupCase> {
  protected:
    void SetUp() override {
        const auto strings = ResourceStrings();
        for (std::size_t i = 0; i < strings.size(); ++i)
            SetTr(static_cast<Rs>(i), Earlier(strings[i]));
    }
    void TearDown() override { ResetTexts(); }

    TempDir dir;
};

TEST_P(TranslationTest, GivesEachStringItsValue) {
    const LookupCase& c = GetParam();
    std::filesystem::create_directory(dir.Path("lang"));
    const std::string path = CataloguePath(dir.Folder(), "el");
    FileFaults faults;
    switch (c.at) {
    case At::File:
        WriteAll(path, c.bytes);
        break;
    case At::Nothing:
        break;
    case At::Folder:
        std::filesystem::create_directory(ToPath(path));
        break;
    case At::UnreadableFile:
        WriteAll(path, c.bytes);
        faults.Fail(FileOperation::Read, "default.el.po", EIO);
        break;
    }

    const std::optional<std::string> failure = LoadTranslation("Unit1", path);

    if (c.at == At::UnreadableFile) {
        ASSERT_TRUE(failure.has_value()) << "the reason goes back to the caller";
        EXPECT_NE(failure->find(path), std::string::npos) << *failure;
        EXPECT_NE(failure->find(std::generic_category().message(EIO)), std::string::npos)
            << *failure;
    } else {
        EXPECT_FALSE(failure.has_value()) << *failure;
    }
    const bool read = c.at == At::File;
    const auto strings = ResourceStrings();
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const Rs id = static_cast<Rs>(i);
        const auto t = c.translated.find(id);
        const std::string expected = !read                     ? Earlier(strings[i])
                                     : t != c.translated.end() ? t->second
                                                               : strings[i].english;
        EXPECT_EQ(Tr(id), expected) << strings[i].name;
    }
}

const LookupCase kLookupCases[] = {
    // The entry of the string's name counts even when an entry with its English text as msgid
    // comes first; "Join" the job word has no entry of its own and takes the msgid's.
    {"IdentifierWinsOverMsgid",
     std::string(kUtf8Header) + "msgid \"Join\"\nmsgstr \"by msgid\"\n\n"
                                "#: unit1.unit1tabsheetjoincaption\n"
                                "msgid \"Join (old text)\"\nmsgstr \"by name\"\n",
     At::File,
     {{Rs::unit1tabsheetjoincaption, "by name"}, {Rs::unit1join, "by msgid"}}},
    {"MsgidOnlyEntryTranslates",
     std::string(kUtf8Header) + "msgid \"Join done\"\nmsgstr \"Unione completata\"\n",
     At::File,
     {{Rs::join_done, "Unione completata"}}},
    // An empty msgstr is no translation: the msgid entry after it gives the value, and where
    // there is none the string is English.
    {"EmptyMsgstrIgnored",
     std::string(kUtf8Header) + "#: unit1.join_done\nmsgid \"Join done\"\nmsgstr \"\"\n\n"
                                "msgid \"Join done\"\nmsgstr \"from the msgid\"\n\n"
                                "#: unit1.split_done\nmsgid \"Split done\"\nmsgstr \"\"\n",
     At::File,
     {{Rs::join_done, "from the msgid"}}},
    {"EmptyCatalogueResetsEverythingToEnglish", "", At::File, {}},
    {"MissingCatalogueChangesNothing", "", At::Nothing, {}},
    {"FolderChangesNothing", "", At::Folder, {}},
    {"UnreadableCatalogueChangesNothing",
     std::string(kUtf8Header) + "msgid \"Join done\"\nmsgstr \"never seen\"\n",
     At::UnreadableFile,
     {}},
    {"EscapesAndMultiLineStrings",
     std::string(kUtf8Header) + "#: unit1.lof_file_not_found\n"
                                "msgid \"\"\n\"LOF file \"\n\"%s not found.\"\n"
                                "msgstr \"\"\n\"Il file LOF \\\"%s\\\"\\n\"\n"
                                "\"non\\ttrovato.\"\n",
     At::File,
     {{Rs::lof_file_not_found, "Il file LOF \"%s\"\nnon\ttrovato."}}},
    // Συνένωση and Άκυρο in ISO-8859-7 bytes.
    {"Iso8859_7Catalogue",
     HeaderFor("ISO-8859-7") + "#: unit1.unit1join\nmsgid \"Join\"\n"
                               "msgstr \"\xD3\xF5\xED\xDD\xED\xF9\xF3\xE7\"\n\n"
                               "msgid \"Abort\"\nmsgstr \"\xB6\xEA\xF5\xF1\xEF\"\n",
     At::File,
     {{Rs::unit1join, "Συνένωση"},
      {Rs::unit1tabsheetjoincaption, "Συνένωση"}, // the same English text
      {Rs::unit1abort, "Άκυρο"}}},
    // à, curly quotes and the euro sign in Windows-1252 bytes.
    {"Windows1252Catalogue",
     HeaderFor("CP1252") + "#: unit1.unit1tabsheetaboutcaption\nmsgid \"About\"\n"
                           "msgstr \"Propriet\xE0 \x93"
                           "di\x94 \x80\"\n",
     At::File,
     {{Rs::unit1tabsheetaboutcaption, "Proprietà “di” €"}}},
    // A reference that names none of the strings finds nothing, but its msgid still is one
    // of our English texts.
    {"ReferenceThatNamesNoStringIsPassedOver",
     std::string(kUtf8Header) + "#: unit2.join_done\nmsgid \"Elsewhere\"\nmsgstr \"x\"\n\n"
                                "#: unit2.split_done\nmsgid \"Split done\"\nmsgstr \"y\"\n",
     At::File,
     {{Rs::split_done, "y"}}},
};

INSTANTIATE_TEST_SUITE_P(Catalogues, TranslationTest, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationUnitTest, AnotherUnitsCatalogueLeavesTheseStringsAlone) {
    TempDir dir;
    const std::string path = dir.Write("default.it.po", std::string(kUtf8Header) +
                                                            "msgid \"Join\"\nmsgstr \"Unisci\"\n");
    SetTr(Rs::unit1abort, "earlier");
    EXPECT_FALSE(LoadTranslation("Unit2", path).has_value());
    EXPECT_EQ(Tr(Rs::unit1abort), "earlier");
    EXPECT_EQ(Tr(Rs::unit1join), "Join");
    // The unit's name is the one of the program's code, in any case.
    EXPECT_FALSE(LoadTranslation("UNIT1", path).has_value());
    EXPECT_EQ(Tr(Rs::unit1abort), "Abort");
    EXPECT_EQ(Tr(Rs::unit1join), "Unisci");
    ResetTexts();
}

#ifndef _WIN32
// A catalogue that is no regular file (a FIFO, a link to a device) must not hang or flood the
// start: nothing changes, and the answer says why.
TEST(TranslationUnitTest, ACatalogueThatIsNoRegularFileChangesNothingAndSaysWhy) {
    TempDir dir;
    const std::string fifo = dir.Path("default.el.po");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string device = dir.Path("default.it.po");
    std::filesystem::create_symlink("/dev/zero", ToPath(device));
    SetTr(Rs::unit1abort, "earlier");
    for (const std::string& path : {fifo, device}) {
        const auto error = LoadTranslation("Unit1", path);
        ASSERT_TRUE(error.has_value()) << path;
        EXPECT_NE(error->find(path), std::string::npos) << *error;
        EXPECT_EQ(Tr(Rs::unit1abort), "earlier");
    }
    ResetTexts();
}
#endif

TEST(LanguageListTest, CodesAndCataloguePaths) {
    const std::pair<int, std::optional<std::string_view>> codes[] = {
        {-1, std::nullopt}, {0, "en"}, {1, "el"}, {2, "it"}, {kLanguageCount, std::nullopt}};
    for (const auto& [index, code] : codes)
        EXPECT_EQ(LanguageCode(index), code) << index;
    const std::string folder = std::string("prog") + kPathDelimiter;
    EXPECT_EQ(CataloguePath(folder, "el"), folder + "lang" + kPathDelimiter + "default.el.po");
}

// ---------------------------------------------------------------------------------------------
// The delivered catalogues: every string has its translation under its own name, and no
// translation loses or gains a "%s" that the program fills in.

std::size_t Placeholders(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = text.find("%s"); at != std::string_view::npos;
         at = text.find("%s", at + 2))
        ++count;
    return count;
}

class DeliveredCatalogueTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DeliveredCatalogueTest, TranslatesEveryStringKeepingItsPlaceholders) {
    const std::string folder = TREVO_LANG_DIR;
    if (!IsDirectory(folder))
        GTEST_SKIP() << "the source tree's lang folder " << folder
                     << " cannot be reached from this system";
    const std::string path = folder + "/default." + GetParam() + ".po";
    const std::vector<PoEntry> catalogue = ParsePoCatalogue(ReadAll(path));
    for (const ResourceString& s : ResourceStrings()) {
        const PoEntry* entry = nullptr;
        for (const PoEntry& e : catalogue)
            if (e.Reference == s.name) {
                entry = &e;
                break;
            }
        // ParsePoCatalogue leaves out empty translations.
        ASSERT_NE(entry, nullptr) << path << " has no translation of " << s.name;
        EXPECT_EQ(entry->Msgid, s.english) << path << ": " << s.name << " translates an old text";
        EXPECT_EQ(Placeholders(entry->Msgstr), Placeholders(s.english))
            << path << ": " << s.name << " \"" << entry->Msgstr << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Lang, DeliveredCatalogueTest, ::testing::Values("el", "it", "en"));

// The English catalogue delivered beside the program gives every string its English default,
// so that choosing English applies at once and changes no text.
TEST(DeliveredEnglishCatalogueTest, GivesEveryStringItsDefault) {
    const std::string folder = TREVO_LANG_DIR;
    if (!IsDirectory(folder))
        GTEST_SKIP() << "the source tree's lang folder " << folder
                     << " cannot be reached from this system";
    std::vector<ResourceDefault> defaults;
    std::vector<std::string> english;
    for (const ResourceString& s : ResourceStrings()) {
        defaults.push_back({s.name, s.english});
        english.emplace_back(s.english);
    }
    EXPECT_EQ(TranslateStrings(ParsePoCatalogue(ReadAll(folder + "/default.en.po")), defaults),
              english);
}

// A text as a PO string: quotes, backslashes and control characters escaped.
std::string PoQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// The English catalogue as the table of strings makes it: each string under its name, its
// English text as msgid and msgstr, and a msgctxt of its name where strings share a text (PO
// tools take each msgid once per context).
std::string EnglishCatalogue() {
    std::map<std::string, int> uses;
    for (const ResourceString& s : ResourceStrings())
        ++uses[s.english];
    std::string text = "msgid \"\"\n"
                       "msgstr \"\"\n"
                       "\"Project-Id-Version: Trevo 1.2.2\\n\"\n"
                       "\"Last-Translator: Trevo translators\\n\"\n"
                       "\"Language-Team: Trevo translators\\n\"\n"
                       "\"Language: en\\n\"\n"
                       "\"MIME-Version: 1.0\\n\"\n"
                       "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                       "\"Content-Transfer-Encoding: 8bit\\n\"\n"
                       "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
    for (const ResourceString& s : ResourceStrings()) {
        text += std::string("\n#: ") + s.name + "\n";
        if (uses[s.english] > 1)
            text += "msgctxt " + PoQuoted(s.name) + "\n";
        text += "msgid " + PoQuoted(s.english) + "\nmsgstr " + PoQuoted(s.english) + "\n";
    }
    return text;
}

// The delivered file is exactly that, so that no string added to the table is missing from
// it. When it is not, the file it should be is written beside the test for the lang folder.
TEST(DeliveredEnglishCatalogueTest, IsMadeFromTheTableOfStrings) {
    const std::string folder = TREVO_LANG_DIR;
    if (!IsDirectory(folder))
        GTEST_SKIP() << "the source tree's lang folder " << folder
                     << " cannot be reached from this system";
    const std::string expected = EnglishCatalogue();
    if (ReadAll(folder + "/default.en.po") == expected)
        return;
    const std::filesystem::path made = std::filesystem::current_path() / "default.en.po";
    WriteAll(PathToUtf8(made), expected);
    ADD_FAILURE() << folder << "/default.en.po is not the table's English; the file it should be "
                  << "is " << PathToUtf8(made);
}

} // namespace
} // namespace trevo::test
