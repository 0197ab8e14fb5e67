#pragma once
// Reading GNU gettext PO catalogues (lang/default.<code>.po) into entries with UTF-8 texts,
// and the lookup that gives every resource string its translated value from those entries.
// Bytes in, values out: the file itself is read by the caller through the program's file layer.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevo {

struct PoEntry {
    // The identifier from the entry's first "#:" reference, with a trailing ":<line>" dropped
    // and the other colons read as dots ("unit1:join_done:12" -> "unit1.join_done");
    // empty when the entry has no reference.
    std::string Reference;
    std::string Context; // msgctxt, empty when none
    std::string Msgid;
    std::string Msgstr; // msgstr, or msgstr[0] for an entry with plural forms

    friend bool operator==(const PoEntry&, const PoEntry&) = default;
};

// The translations a catalogue holds, in file order, every text converted to UTF-8 by the
// charset of the header's "Content-Type: text/plain; charset=..." line (UTF-8 when there is
// none or it is unknown; a UTF-8 byte-order mark makes the file UTF-8 whatever the header says).
// Left out: the header, obsolete ("#~") entries and untranslated ones (empty msgstr); a fuzzy
// entry with a translation is kept like any other. Never throws on malformed
// input: a line that cannot be read is skipped, an entry with a broken string is dropped, and
// reading goes on with the next entry.
std::vector<PoEntry> ParsePoCatalogue(std::string_view bytes);

struct ResourceDefault {
    std::string_view Name;    // "unit1.join_done"
    std::string_view English; // the English default
};

// One value per resource string, in order. The first entry whose Reference equals the string's
// name gives the value; failing that, the first entry whose Msgid equals the English default,
// with or without a context; failing both, the English default. Entries with an empty Msgstr
// never match.
std::vector<std::string> TranslateStrings(const std::vector<PoEntry>& catalogue,
                                          std::span<const ResourceDefault> strings);

} // namespace trevo
