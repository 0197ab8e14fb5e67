#include "app/platform_text.h"

namespace trevo {

std::filesystem::path ToPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string ExtractFileName(std::string_view path) {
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
    if (out.empty() || !IsPathDelimiter(out.back()))
        out += kPathDelimiter;
    return out;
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

// ---- Conversion to the system code page -------------------------------------------------

#ifdef _WIN32
#include <windows.h>
#else
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#endif

namespace trevo {

#ifdef _WIN32

std::string ToSystemCodePage(const std::string& utf8) {
    if (utf8.empty() || GetACP() == CP_UTF8)
        return utf8;
    const int wide =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wide);
    // Without WC_NO_BEST_FIT_CHARS the system writes look-alikes ("a" for alpha) for some of
    // the characters the code page lacks and the replacement character for others; with it
    // every such character becomes the replacement character, as on other systems. A code
    // page that refuses the flag is converted without it.
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int narrow = WideCharToMultiByte(CP_ACP, flags, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (narrow == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        narrow = WideCharToMultiByte(CP_ACP, flags, w.data(), wide, nullptr, 0, nullptr, nullptr);
    }
    std::string out(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(CP_ACP, flags, w.data(), wide, out.data(), narrow, nullptr, nullptr);
    return out;
}

#else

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

#endif

} // namespace trevo
