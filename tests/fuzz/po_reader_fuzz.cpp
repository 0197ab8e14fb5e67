// libFuzzer target for the PO catalogue reader and the lookup of resource strings. The input is
// read as a catalogue, and again with one known entry appended after it. The reader must end,
// give only translated entries in valid UTF-8, let no damage before an entry cost that entry,
// and the lookup must agree with a plain reading of its rule for a small fixed list of strings.
#include "text/po_catalogue.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using trevo::PoEntry;
using trevo::ResourceDefault;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "po_reader_fuzz: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t cp = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, cp = b & 0x07;
        } else {
            return false;
        }
        if (i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

void CheckEntries(const std::vector<PoEntry>& entries) {
    for (const PoEntry& e : entries) {
        Check(!e.Msgid.empty(), "the header or an entry without msgid was given");
        Check(!e.Msgstr.empty(), "an untranslated entry was given");
        Check(IsUtf8(e.Reference) && IsUtf8(e.Context) && IsUtf8(e.Msgid) && IsUtf8(e.Msgstr),
              "a text that is not valid UTF-8");
        Check(e.Reference.find(':') == std::string::npos, "a colon left in a reference");
    }
}

const ResourceDefault kStrings[] = {
    {"unit1.join_done", "Join done"}, {"unit1.abort", "Abort"}, {"unit1.join", "Join"},
    {"unit1.tab_join", "Join"},       {"fuzz.probe", "probe"},  {"unit1.empty", ""},
};

// The lookup rule read plainly: by reference, then by msgid among all entries (with a context
// or without), in file order, untranslated entries never counting.
std::string RuleValue(const std::vector<PoEntry>& entries, const ResourceDefault& s) {
    for (const PoEntry& e : entries)
        if (!e.Msgstr.empty() && e.Reference == s.Name)
            return e.Msgstr;
    for (const PoEntry& e : entries)
        if (!e.Msgstr.empty() && e.Msgid == s.English)
            return e.Msgstr;
    return std::string(s.English);
}

void CheckLookup(const std::vector<PoEntry>& entries) {
    const std::vector<std::string> values = trevo::TranslateStrings(entries, kStrings);
    Check(values.size() == std::size(kStrings), "not one value per resource string");
    for (std::size_t i = 0; i < values.size(); ++i)
        Check(values[i] == RuleValue(entries, kStrings[i]),
              "a value the lookup rule does not give");
}

// Appended to every input: an untranslated entry takes up whatever the input left unfinished
// (comments, a context, a msgid without msgstr), then an entry in plain ASCII that every
// supported charset reads alike.
constexpr std::string_view kProbe = "\nmsgid \"fuzz-separator\"\nmsgstr \"\"\n\n"
                                    "#: fuzz:probe:12\nmsgid \"probe\"\nmsgstr \"found\"\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::vector<PoEntry> entries = trevo::ParsePoCatalogue(bytes);
    CheckEntries(entries);
    CheckLookup(entries);

    // Whatever the input holds, the entry after it is read, and nothing before it changes.
    std::string probed(bytes);
    probed += kProbe;
    std::vector<PoEntry> withProbe = trevo::ParsePoCatalogue(probed);
    Check(!withProbe.empty() && withProbe.back() == PoEntry{"fuzz.probe", "", "probe", "found"},
          "the entry after the input was lost");
    CheckLookup(withProbe);
    withProbe.pop_back();
    Check(withProbe == entries, "an entry after the input changed the entries before it");
    return 0;
}
