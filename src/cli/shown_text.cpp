/*
 * Turns stored bytes into text fit for a terminal or for JSON. IsUtf8 and JsonString both step
 * through the text with Utf8SequenceAt, so they agree on what is valid: the names IsUtf8 rejects
 * are those in which JsonString puts replacement characters, and HexBytes can give their exact
 * bytes.
 */
#include "shown_text.h"

#include "platform/platform_text.h"

#include <cstdio>
#include <utility>

namespace trevo::cli {
namespace {

// Takes an unsigned char because a negative char would be widened and print as eight digits
// instead of two.
std::string HexEscape(unsigned char c, const char* prefix) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%02x", prefix, c);
    return buffer;
}

// The escapes JSON has letters for; other control characters take \u00XX.
constexpr std::pair<char, const char*> kJsonEscapes[] = {
    {'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"},
};

std::string JsonCharacter(char c) {
    for (const auto& [plain, escaped] : kJsonEscapes)
        if (c == plain)
            return escaped;
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F ? HexEscape(byte, "\\u00") : std::string(1, c);
}

} // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8SequenceAt(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string ShownText(std::string_view text) {
    return EscapeControls(text);
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        std::size_t fitting = 0;
        const std::size_t n = Utf8SequenceAt(text, i, &fitting);
        if (n == 0) {
            out += "\\ufffd"; // one for each maximal invalid part, as a decoder replaces it
            // Skips the whole invalid part at once, so it gets one replacement character. The loop
            // relies on fitting being at least 1 here.
            i += fitting;
        } else {
            // C1 control characters are valid in JSON, but a terminal may act on them.
            const bool c1 = n == 2 && static_cast<unsigned char>(text[i]) == 0xC2 &&
                            static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            out += n == 1 ? JsonCharacter(text[i])
                   : c1   ? HexEscape(static_cast<unsigned char>(text[i + 1]), "\\u00")
                          : std::string(text.substr(i, n));
            i += n;
        }
    }
    return out + "\"";
}

std::string HexBytes(std::string_view text) {
    std::string out;
    for (const char c : text)
        out += HexEscape(static_cast<unsigned char>(c), "");
    return out;
}

} // namespace trevo::cli
