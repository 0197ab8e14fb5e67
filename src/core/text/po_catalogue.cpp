// Reading PO catalogues: lines -> raw entries (bytes as in the file) -> the header's charset ->
// entries in UTF-8; and the lookup of resource strings in them.
#include "text/po_catalogue.h"

#include "platform/platform_text.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace trevo {
namespace {

// ---------------------------------------------------------------------------------------------
// Charsets. Every supported single-byte charset has ASCII in its lower half, so a table holds
// the code points of bytes 0x80..0xFF only. Positions a charset leaves undefined read as U+FFFD.

using UpperHalf = std::array<char16_t, 128>;
constexpr char16_t X = 0xFFFD;

// ISO-8859-1 maps every byte to the code point of the same number; the Western charsets below
// differ from it in a few positions only, so they are built from it.
constexpr UpperHalf Latin1Table() {
    UpperHalf t{};
    for (int i = 0; i < 128; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<char16_t>(0x80 + i);
    return t;
}

constexpr UpperHalf kIso8859_1 = Latin1Table();

// Latin-9: the euro sign, Š š Ž ž Œ œ Ÿ in place of ¤ ¦ ¨ ´ ¸ ¼ ½ ¾.
constexpr UpperHalf kIso8859_15 = [] {
    UpperHalf t = Latin1Table();
    const std::pair<int, char16_t> changes[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161},
                                                {0xB4, 0x017D}, {0xB8, 0x017E}, {0xBC, 0x0152},
                                                {0xBD, 0x0153}, {0xBE, 0x0178}};
    for (const auto& [byte, cp] : changes)
        t[static_cast<std::size_t>(byte - 0x80)] = cp;
    return t;
}();

// Windows-1252: ISO-8859-1 with printable characters instead of the C1 controls 0x80..0x9F.
constexpr UpperHalf kWindows1252 = [] {
    UpperHalf t = Latin1Table();
    const char16_t c1[32] = {
        0x20AC, X,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, X,      0x017D, X,      // 88
        X,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, X,      0x017E, 0x0178, // 98
    };
    for (std::size_t i = 0; i < 32; ++i)
        t[i] = c1[i];
    return t;
}();

// ISO-8859-7 in its 2003 edition (with € at 0xA4, ₯ at 0xA5 and ͺ at 0xAA).
constexpr UpperHalf kIso8859_7 = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, // 80
    0x0088, 0x0089, 0x008A, 0x008B, 0x008C, 0x008D, 0x008E, 0x008F, // 88
    0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097, // 90
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, // 98
    0x00A0, 0x2018, 0x2019, 0x00A3, 0x20AC, 0x20AF, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x037A, 0x00AB, 0x00AC, 0x00AD, X,      0x2015, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x0385, 0x0386, 0x00B7, // B0
    0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F, // B8
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, // C0
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, // C8
    0x03A0, 0x03A1, X,      0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, // D0
    0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF, // D8
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, // E0
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, // E8
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, // F0
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, X,      // F8
};

// Windows-1253: the Greek letters where ISO-8859-7 has them, but Ά at 0xA2 and ΅ at 0xA1,
// and Windows-1252's punctuation in 0x80..0x9F.
constexpr UpperHalf kWindows1253 = {
    0x20AC, X,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    X,      0x2030, X,      0x2039, X,      X,      X,      X,      // 88
    X,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    X,      0x2122, X,      0x203A, X,      X,      X,      X,      // 98
    0x00A0, 0x0385, 0x0386, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, X,      0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x2015, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x0384, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0388, 0x0389, 0x038A, 0x00BB, 0x038C, 0x00BD, 0x038E, 0x038F, // B8
    0x0390, 0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, // C0
    0x0398, 0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, // C8
    0x03A0, 0x03A1, X,      0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, // D0
    0x03A8, 0x03A9, 0x03AA, 0x03AB, 0x03AC, 0x03AD, 0x03AE, 0x03AF, // D8
    0x03B0, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, // E0
    0x03B8, 0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, // E8
    0x03C0, 0x03C1, 0x03C2, 0x03C3, 0x03C4, 0x03C5, 0x03C6, 0x03C7, // F0
    0x03C8, 0x03C9, 0x03CA, 0x03CB, 0x03CC, 0x03CD, 0x03CE, X,      // F8
};

// Charset names as the header may write them, reduced by CharsetKey. nullptr: UTF-8. ASCII
// reads as UTF-8 too: it is a subset, and a catalogue that says ASCII but holds more is far more
// likely UTF-8 saved without updating the header than bytes meant as nothing. "CHARSET" is the
// placeholder of a template that nobody has filled in.
struct CharsetAlias {
    std::string_view key;
    const UpperHalf* table;
};

constexpr CharsetAlias kCharsets[] = {
    {"utf8", nullptr},
    {"charset", nullptr},
    {"ascii", nullptr},
    {"usascii", nullptr},
    {"ansix341968", nullptr},
    {"iso646us", nullptr},
    {"iso88591", &kIso8859_1},
    {"iso885911987", &kIso8859_1},
    {"latin1", &kIso8859_1},
    {"l1", &kIso8859_1},
    {"cp819", &kIso8859_1},
    {"ibm819", &kIso8859_1},
    {"isoir100", &kIso8859_1},
    {"csisolatin1", &kIso8859_1},
    {"iso885915", &kIso8859_15},
    {"latin9", &kIso8859_15},
    {"latin0", &kIso8859_15},
    {"l9", &kIso8859_15},
    {"csisolatin9", &kIso8859_15},
    {"windows1252", &kWindows1252},
    {"cp1252", &kWindows1252},
    {"win1252", &kWindows1252},
    {"iso88597", &kIso8859_7},
    {"iso885971987", &kIso8859_7},
    {"iso885972003", &kIso8859_7},
    {"greek", &kIso8859_7},
    {"greek8", &kIso8859_7},
    {"elot928", &kIso8859_7},
    {"ecma118", &kIso8859_7},
    {"isoir126", &kIso8859_7},
    {"csisolatingreek", &kIso8859_7},
    {"windows1253", &kWindows1253},
    {"cp1253", &kWindows1253},
    {"win1253", &kWindows1253},
};

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters in lower case and digits only, so that "ISO_8859-7", "iso8859-7" and "ISO-8859-7"
// are one name.
std::string CharsetKey(std::string_view name) {
    std::string key;
    for (char c : name) {
        c = AsciiLower(c);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key.push_back(c);
    }
    return key;
}

// The table of a charset name, or nullptr for UTF-8 (also for a name we do not know: UTF-8 is
// what a catalogue most likely holds, and ASCII text reads the same either way).
const UpperHalf* FindCharset(std::string_view name) {
    const std::string key = CharsetKey(name);
    for (const CharsetAlias& alias : kCharsets)
        if (alias.key == key)
            return alias.table;
    return nullptr;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string FromSingleByte(std::string_view bytes, const UpperHalf& table) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out.push_back(c);
        else
            AppendUtf8(out, table[b - 0x80u]);
    }
    return out;
}

// The bytes as they are where they form valid UTF-8; each maximal invalid subpart (a byte that
// cannot start a sequence, or a sequence cut short) becomes one U+FFFD and reading goes on at
// the next byte.
std::string RepairUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t fitting = 0;
        if (const std::size_t length = Utf8SequenceAt(bytes, i, &fitting)) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            AppendUtf8(out, 0xFFFD);
            i += fitting;
        }
    }
    return out;
}

std::string ToUtf8(std::string_view bytes, const UpperHalf* table) {
    return table != nullptr ? FromSingleByte(bytes, *table) : RepairUtf8(bytes);
}

// ---------------------------------------------------------------------------------------------
// Lines to raw entries. Texts stay in the file's bytes (escapes resolved) until the header has
// been found, because only the header tells how to read them.

struct RawEntry {
    std::string reference; // first token of the first "#:" line that has one
    std::string context;
    std::string msgid;
    std::string msgstr;
    bool hasContext = false;
    bool hasMsgid = false;
    bool hasPlural = false;
    bool hasMsgstr = false; // msgstr or msgstr[0] seen
    bool anyMsgstr = false; // any msgstr form seen
    bool broken = false;    // a string that could not be read: the entry is dropped
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Appends the quoted strings of s (one or more, separated by blanks, nothing else) to out with
// their C escapes resolved. False when s holds no string, something other than strings, a
// string without its closing quote, or an escape that gives no byte.
bool AppendQuoted(std::string_view s, std::string& out) {
    bool any = false;
    std::size_t i = 0;
    const std::size_t n = s.size();
    for (;;) {
        while (i < n && IsBlank(s[i]))
            ++i;
        if (i == n)
            return any;
        if (s[i] != '"')
            return false;
        ++i;
        for (;;) {
            if (i == n)
                return false; // no closing quote on this line
            const char c = s[i++];
            if (c == '"')
                break;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i == n)
                return false;
            const char e = s[i++];
            switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'a':
                out.push_back('\a');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'v':
                out.push_back('\v');
                break;
            case 'x': {
                int value = 0, digits = 0;
                while (digits < 2 && i < n && HexValue(s[i]) >= 0) {
                    value = value * 16 + HexValue(s[i++]);
                    ++digits;
                }
                if (digits == 0)
                    return false;
                out.push_back(static_cast<char>(value));
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0', digits = 1;
                    while (digits < 3 && i < n && s[i] >= '0' && s[i] <= '7') {
                        value = value * 8 + (s[i++] - '0');
                        ++digits;
                    }
                    if (value > 0xFF)
                        return false;
                    out.push_back(static_cast<char>(value));
                } else {
                    // \" \\ \' \? give the character itself; so does an escape C does not
                    // know, where keeping the character loses less than dropping the entry.
                    out.push_back(e);
                }
            }
        }
        any = true;
    }
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

class CatalogueReader {
  public:
    std::vector<RawEntry> Read(std::string_view bytes) {
        while (!bytes.empty()) {
            std::size_t end = 0;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
                ++end;
            ReadLine(bytes.substr(0, end));
            // A line ends at LF, CR LF or a lone CR.
            if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() &&
                bytes[end + 1] == '\n')
                ++end;
            bytes.remove_prefix(end < bytes.size() ? end + 1 : end);
        }
        Finish();
        return std::move(entries_);
    }

  private:
    // Whether the current entry is past its comments, so that a comment starts the next one.
    bool InKeywords() const { return entry_.hasContext || entry_.hasMsgid; }

    void Finish() {
        if (entry_.hasMsgid && entry_.anyMsgstr && !entry_.broken)
            entries_.push_back(std::move(entry_));
        entry_ = RawEntry{};
        target_ = nullptr;
    }

    // Reads the strings after a keyword into where; continuation lines go there too.
    void Strings(std::string_view rest, std::string* where) {
        if (AppendQuoted(rest, *where)) {
            target_ = where;
        } else {
            entry_.broken = true;
            target_ = nullptr;
        }
    }

    void ReadLine(std::string_view line) {
        line = TrimLeft(line);
        if (line.empty()) {
            // Blank lines are space between tokens to gettext, even inside an entry. Only a
            // string after one continues nothing: editors never write that, damage does.
            target_ = nullptr;
            return;
        }
        if (line.front() == '#') {
            Comment(line);
            return;
        }
        if (line.front() == '"') {
            if (target_ == nullptr || !AppendQuoted(line, *target_)) {
                // A string with nothing to continue is a stray line; a broken one spoils only
                // the entry it belongs to.
                if (target_ != nullptr)
                    entry_.broken = true;
                target_ = nullptr;
            }
            return;
        }
        Keyword(line);
    }

    void Comment(std::string_view line) {
        if (InKeywords())
            Finish();
        target_ = nullptr;
        if (StartsWith(line, "#~")) {
            // An obsolete entry: the comments gathered so far are its own, and none of its
            // lines is read.
            entry_ = RawEntry{};
            return;
        }
        if (StartsWith(line, "#:")) {
            if (!entry_.reference.empty())
                return;
            std::string_view refs = TrimLeft(line.substr(2));
            std::size_t end = 0;
            while (end < refs.size() && !IsBlank(refs[end]))
                ++end;
            entry_.reference = std::string(refs.substr(0, end));
        }
        // Flags ("#,", fuzzy among them), translator ("# "), extracted ("#.") and previous-msgid
        // ("#|") comments say nothing the program uses.
    }

    void Keyword(std::string_view line) {
        std::size_t end = 0;
        while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '_'))
            ++end;
        const std::string_view word = line.substr(0, end);
        std::string_view rest = line.substr(end);

        if (word == "msgstr" && !rest.empty() && rest.front() == '[') {
            const std::size_t close = rest.find(']');
            const std::string_view index =
                rest.substr(1, close == std::string_view::npos ? 0 : close - 1);
            bool digits = !index.empty();
            for (char c : index)
                digits = digits && c >= '0' && c <= '9';
            if (!digits || !entry_.hasMsgid) {
                Garbage();
                return;
            }
            rest.remove_prefix(close + 1);
            // msgstr[0] is the text of the singular msgid; the other forms are read and dropped.
            const bool first = index.find_first_not_of('0') == std::string_view::npos;
            entry_.anyMsgstr = true;
            if (first && !entry_.hasMsgstr) {
                entry_.hasMsgstr = true;
                Strings(rest, &entry_.msgstr);
            } else {
                discard_.clear();
                Strings(rest, &discard_);
            }
            return;
        }
        // A keyword is followed by blanks or its string directly.
        if (!rest.empty() && !IsBlank(rest.front()) && rest.front() != '"') {
            Garbage();
            return;
        }
        if (word == "msgctxt") {
            if (InKeywords())
                Finish();
            entry_.hasContext = true;
            Strings(rest, &entry_.context);
        } else if (word == "msgid") {
            if (entry_.hasMsgid)
                Finish();
            entry_.hasMsgid = true;
            Strings(rest, &entry_.msgid);
        } else if (word == "msgid_plural" && entry_.hasMsgid && !entry_.hasPlural &&
                   !entry_.anyMsgstr) {
            entry_.hasPlural = true;
            discard_.clear();
            Strings(rest, &discard_);
        } else if (word == "msgstr" && entry_.hasMsgid && !entry_.anyMsgstr) {
            entry_.hasMsgstr = entry_.anyMsgstr = true;
            Strings(rest, &entry_.msgstr);
        } else {
            Garbage();
        }
    }

    // A line that is no part of the format is passed over; the entry around it stays as it is,
    // but a string line after it no longer continues the string before it.
    void Garbage() { target_ = nullptr; }

    std::vector<RawEntry> entries_;
    RawEntry entry_;
    std::string* target_ = nullptr; // the string that a continuation line extends
    std::string discard_;           // plural forms and msgid_plural, read but not kept
};

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (AsciiLower(s[i]) != AsciiLower(prefix[i]))
            return false;
    return true;
}

// The charset named by the header's "Content-Type: ...; charset=NAME" line; empty when the
// header names none.
std::string_view HeaderCharset(std::string_view header) {
    while (!header.empty()) {
        const std::size_t newline = header.find('\n');
        const std::string_view line = Trim(header.substr(0, newline));
        header.remove_prefix(newline == std::string_view::npos ? header.size() : newline + 1);
        if (!StartsWithNoCase(line, "content-type:"))
            continue;
        for (std::size_t i = 0; i + 8 <= line.size(); ++i) {
            if (!StartsWithNoCase(line.substr(i), "charset="))
                continue;
            // Quotes or stray characters around the name are dropped by CharsetKey.
            const std::string_view name = TrimLeft(line.substr(i + 8));
            std::size_t end = 0;
            while (end < name.size() && name[end] != ';' && !IsBlank(name[end]))
                ++end;
            return name.substr(0, end);
        }
    }
    return {};
}

// The reference as an identifier: a trailing ":<line>" (gettext's "file:line") is dropped,
// and the colons left separate the identifier's parts like dots.
std::string Identifier(std::string reference) {
    const std::size_t colon = reference.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < reference.size() &&
        reference.find_first_not_of("0123456789", colon + 1) == std::string::npos)
        reference.resize(colon);
    for (char& c : reference)
        if (c == ':')
            c = '.';
    return reference;
}

} // namespace

std::vector<PoEntry> ParsePoCatalogue(std::string_view bytes) {
    // A byte-order mark is the editor's word that the file is UTF-8, and it outweighs a header
    // left over from the catalogue's earlier charset.
    const bool bom = StartsWith(bytes, "\xEF\xBB\xBF");
    if (bom)
        bytes.remove_prefix(3);

    std::vector<RawEntry> raw = CatalogueReader().Read(bytes);

    // The header is the first entry with an empty msgid and no context. Templates mark it
    // fuzzy; its charset is still the file's.
    const UpperHalf* table = nullptr;
    if (!bom) {
        for (const RawEntry& e : raw) {
            if (e.msgid.empty() && !e.hasContext) {
                table = FindCharset(HeaderCharset(e.msgstr));
                break;
            }
        }
    }

    std::vector<PoEntry> entries;
    for (RawEntry& e : raw) {
        // The header is no translation, and an untranslated entry gives nothing. A fuzzy entry
        // still holds the translator's text, which beats the English default.
        if (e.msgid.empty() || e.msgstr.empty())
            continue;
        entries.push_back(PoEntry{Identifier(ToUtf8(e.reference, table)), ToUtf8(e.context, table),
                                  ToUtf8(e.msgid, table), ToUtf8(e.msgstr, table)});
    }
    return entries;
}

std::vector<std::string> TranslateStrings(const std::vector<PoEntry>& catalogue,
                                          std::span<const ResourceDefault> strings) {
    // The first entry of each reference and of each msgid counts, as a lookup in file order would.
    std::unordered_map<std::string_view, const std::string*> byReference, byMsgid;
    for (const PoEntry& e : catalogue) {
        if (e.Msgstr.empty())
            continue;
        if (!e.Reference.empty())
            byReference.try_emplace(e.Reference, &e.Msgstr);
        byMsgid.try_emplace(e.Msgid, &e.Msgstr);
    }
    std::vector<std::string> values;
    values.reserve(strings.size());
    for (const ResourceDefault& s : strings) {
        if (const auto r = byReference.find(s.Name); r != byReference.end())
            values.push_back(*r->second);
        else if (const auto m = byMsgid.find(s.English); m != byMsgid.end())
            values.push_back(*m->second);
        else
            values.emplace_back(s.English);
    }
    return values;
}

} // namespace trevo
