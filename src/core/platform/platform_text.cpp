/*
 * Cuts paths at their delimiters and makes text fit for logs and file names. The path helpers look
 * only at the characters, not at the disk. EscapeControls steps through the text by the lengths
 * that Utf8SequenceAt reports, while ReplaceControls goes byte by byte and leaves broken UTF-8 as
 * it is. No state is kept between calls.
 */
#include "platform/platform_text.h"

namespace trevo {

std::string ExtractFileName(std::string_view path) {
    // i stands one past the tested character, so the unsigned count ends at 0 without wrapping; a
    // path that ends in a delimiter gives an empty name.
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1]))
            return std::string(path.substr(i));
    return std::string(path);
}

std::string ExtractFilePath(std::string_view path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathDelimiter(path[i - 1]))
            return std::string(path.substr(0, i));
    return {};
}

std::string ExtractFileExt(std::string_view path) {
    // The name is cut out first so that a full stop in a folder does not count: "/a.b/c" gives an
    // empty text, "x.tar.gz" gives ".gz".
    const std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string IncludeTrailingDelimiter(std::string_view folder) {
    std::string out(folder);
    // An empty folder becomes the delimiter alone, which no longer means the working folder.
    if (out.empty() || !IsPathDelimiter(out.back()))
        out += kPathDelimiter;
    return out;
}

namespace {
bool IsControl(char c) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for controls without
    // this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}
} // namespace

std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, std::size_t* fitting) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // The first byte is read unchecked, so at must be below text.size().
    const unsigned char b = byte(at);
    if (b < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // Lead bytes outside these ranges keep length 0. The narrowed second byte shuts out overlong
    // forms (after 0xE0, 0xF0), surrogates (0xED) and values above U+10FFFF (0xF4).
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0)
            low = 0xA0;
        else if (b == 0xED)
            high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0)
            low = 0x90;
        else if (b == 0xF4)
            high = 0x8F;
    }
    // For E2 82 41, good stops at 2: the result is 0 with *fitting 2, and a caller resumes at 41.
    // Starting at 1 guarantees progress.
    std::size_t good = 1; // bytes of the sequence that fit so far
    if (length != 0) {
        while (good < length && at + good < text.size()) {
            const unsigned char c = byte(at + good);
            const bool fits = good == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
            if (!fits)
                break;
            ++good;
        }
    }
    if (length != 0 && good == length)
        return length;
    if (fitting)
        *fitting = good;
    return 0;
}

namespace {

// A C1 control character (U+0080 to U+009F): in UTF-8, 0xC2 followed by 0x80 to 0x9F. Some
// terminals act on them as on escape sequences (U+009B is a one-character CSI).
bool IsC1ControlAt(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && static_cast<unsigned char>(text[at]) == 0xC2 &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    // Highest digit first: 0x9B with 4 digits gives "009b".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0x0F];
}

} // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t fitting = 0;
        const std::size_t n = Utf8SequenceAt(text, i, &fitting);
        if (n == 0) {
            // Bytes that are no UTF-8, each as itself in hexadecimal.
            for (std::size_t k = 0; k < fitting; ++k)
                AppendHex(out, "\\x", static_cast<unsigned char>(text[i + k]), 2);
            i += fitting;
            continue;
        }
        // Tested before n > 1, because a C1 control is a valid two-byte sequence and would be
        // copied raw.
        if (IsC1ControlAt(text, i)) {
            AppendHex(out, "\\u", static_cast<unsigned char>(text[i + 1]), 4);
        } else if (n > 1 || !IsControl(text[i])) {
            out.append(text.substr(i, n));
        } else if (text[i] == '\n') {
            out += "\\n";
        } else if (text[i] == '\r') {
            out += "\\r";
        } else if (text[i] == '\t') {
            out += "\\t";
        } else {
            AppendHex(out, "\\x", static_cast<unsigned char>(text[i]), 2);
        }
        i += n;
    }
    return out;
}

std::string ReplaceControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsC1ControlAt(text, i)) {
            out += '_';
            // Skips the second byte too, so that the pair becomes one "_".
            ++i;
        } else {
            out += IsControl(text[i]) ? '_' : text[i];
        }
    }
    return out;
}

std::string QuotedIfBlank(std::string_view name) {
    // The search also finds nothing in an empty text, hence the separate test.
    if (!name.empty() && name.find_first_not_of(' ') == std::string_view::npos)
        return "\"" + std::string(name) + "\"";
    return std::string(name);
}

bool IsAllDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace trevo
