/*
 * Writes and reads checksum lists in md5sum's text form, one line per file: 32 hex digits, two
 * separator characters and the name. A name with a backslash or line break survives the round trip
 * because its line starts with a backslash and holds the name escaped. Hashes are lower case in
 * the text and upper case in parsed entries.
 */
#include "split/part_manifest.h"

#include <cctype>
#include <utility>

namespace trevo {
namespace {

bool NeedsEscape(std::string_view name) {
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string Escaped(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// The name of an escaped line back as it was; nothing for an escape md5sum never writes.
std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end has nothing to escape, so the name is refused.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<ManifestEntry> ParseLine(std::string_view line) {
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    // Checked after the leading backslash is gone: 32 of hash, 2 of separator and at least 1 of
    // name. The fixed indexes below rely on it.
    if (line.size() < 32 + 2 + 1)
        return std::nullopt;
    ManifestEntry entry;
    for (std::size_t i = 0; i < 32; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (!std::isxdigit(c))
            return std::nullopt;
        entry.Hash += static_cast<char>(std::toupper(c));
    }
    // md5sum marks binary mode with an asterisk; both forms are taken and the mode is not kept.
    if (line[32] != ' ' || (line[33] != ' ' && line[33] != '*'))
        return std::nullopt;
    const std::string_view name = line.substr(34);
    if (escaped) {
        auto plain = Unescaped(name);
        if (!plain)
            return std::nullopt;
        entry.Name = std::move(*plain);
    } else {
        entry.Name = std::string(name);
    }
    return entry;
}

} // namespace

std::string PartManifestPath(std::string_view partsFolder, std::string_view wholeName) {
    // No delimiter is put between the two, so partsFolder must already end with one unless it is
    // empty.
    return std::string(partsFolder) + std::string(wholeName) + ".md5";
}

std::string ManifestName(std::string_view name) {
    return NeedsEscape(name) ? Escaped(name) : std::string(name);
}

std::string FormatManifest(const std::vector<ManifestEntry>& entries) {
    std::string text;
    for (const ManifestEntry& e : entries) {
        std::string hash = e.Hash;
        for (char& c : hash)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The name a\b gives a backslash, the hash, two spaces and a\\b.
        if (NeedsEscape(e.Name))
            text += "\\" + hash + "  " + Escaped(e.Name) + "\n";
        else
            text += hash + "  " + e.Name + "\n";
    }
    return text;
}

std::optional<std::vector<ManifestEntry>> ParseManifest(std::string_view text,
                                                        std::size_t* badLine) {
    std::vector<ManifestEntry> entries;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a further line feed, end is npos and end + 1 would wrap to 0, so the last line
        // would be read forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank lines count too, so badLine gets the 1-based line number within the text.
        ++number;
        // A carriage return of the name itself is escaped, so one at the end is a line end.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty())
            continue;
        auto entry = ParseLine(line);
        if (!entry) {
            if (badLine)
                *badLine = number;
            return std::nullopt;
        }
        entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace trevo
