// Paths and log text on POSIX systems: paths are bytes, and the log follows the code page
// of the locale the program started in (through iconv).
#include "platform/platform_text.h"

#include <algorithm>
#include <cerrno>

#include <iconv.h>
#include <langinfo.h>

namespace trevo {

const char kPathDelimiter = '/';

bool IsPathDelimiter(char c) {
    return c == '/';
}

std::filesystem::path ToPath(const std::string& utf8) {
    return std::filesystem::path(utf8);
}

std::string PathToUtf8(const std::filesystem::path& path) {
    return path.native();
}

namespace {

bool IsUtf8Name(std::string_view codeset) {
    const std::string upper = AsciiUpper(codeset);
    return upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968" || upper.empty();
}

std::string SystemCodeset() {
    // The code page of the locale the program started in. C and POSIX (whose codeset glibc
    // reports as ANSI_X3.4-1968) are treated as UTF-8, as Qt does.
    static const std::string codeset = nl_langinfo(CODESET);
    return codeset;
}

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
std::size_t SequenceLength(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8)
        return 4;
    if (c >= 0xE0)
        return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

// How many bytes at text make up the one character that the conversion refused: the lead
// byte and the continuation bytes that follow it, up to the length the lead byte announces.
// A sequence broken off early ends before the byte that broke it, so the characters after
// a broken sequence are still converted.
std::size_t RefusedLength(const char* text, std::size_t left) {
    const std::size_t want = std::min(left, SequenceLength(static_cast<unsigned char>(text[0])));
    std::size_t n = 1;
    while (n < want && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

} // namespace

std::string ConvertFromUtf8(const std::string& utf8, const std::string& codeset) {
    if (utf8.empty() || IsUtf8Name(codeset))
        return utf8;
    iconv_t cd = iconv_open(codeset.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return utf8;
    std::string out;
    out.reserve(utf8.size());
    char buffer[256];
    const char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // A character the code page lacks, or a broken sequence: one replacement
            // character, then go on after it.
            out += '?';
            const std::size_t skip = RefusedLength(in, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

std::string ToSystemCodePage(const std::string& utf8) {
    return ConvertFromUtf8(utf8, SystemCodeset());
}

} // namespace trevo
