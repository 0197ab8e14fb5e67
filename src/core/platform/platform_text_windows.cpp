// Paths and log text on Windows: paths are UTF-8 inside the program and UTF-16 for the
// system; the log is written in the ANSI code page.
#include "platform/platform_text.h"

#include <cstdlib>

#include <windows.h>

namespace trevo {

const char kPathDelimiter = '\\';

bool IsPathDelimiter(char c) {
    return c == '\\' || c == '/';
}

std::filesystem::path ToPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

namespace {

// UTF-8 to the code page, with "?" for what it lacks. Without WC_NO_BEST_FIT_CHARS the
// system writes look-alikes ("a" for alpha) for some of the characters the code page lacks
// and the replacement character for others; with it every such character becomes the
// replacement character, as on other systems. A code page that refuses the flag is
// converted without it.
std::string ToCodePage(const std::string& utf8, UINT codePage) {
    if (utf8.empty() || codePage == CP_UTF8)
        return utf8;
    const int wide =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), wide);
    DWORD flags = WC_NO_BEST_FIT_CHARS;
    int narrow = WideCharToMultiByte(codePage, flags, w.data(), wide, nullptr, 0, nullptr, nullptr);
    if (narrow == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
        flags = 0;
        narrow = WideCharToMultiByte(codePage, flags, w.data(), wide, nullptr, 0, nullptr, nullptr);
    }
    std::string out(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(codePage, flags, w.data(), wide, out.data(), narrow, nullptr, nullptr);
    return out;
}

// The Windows code page for a charset name: "UTF-8", "CP1253", "WINDOWS-1253",
// "ISO-8859-7"; 0 for a name it does not know.
UINT CodePageOf(const std::string& codeset) {
    const std::string upper = AsciiUpper(codeset);
    if (upper.empty() || upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968")
        return CP_UTF8;
    for (const char* prefix : {"CP", "WINDOWS-"}) {
        const std::string p(prefix);
        if (upper.rfind(p, 0) == 0 && IsAllDigits(upper.substr(p.size())))
            return static_cast<UINT>(std::strtoul(upper.c_str() + p.size(), nullptr, 10));
    }
    const std::string iso = "ISO-8859-";
    if (upper.rfind(iso, 0) == 0 && IsAllDigits(upper.substr(iso.size())))
        return 28590 + static_cast<UINT>(std::strtoul(upper.c_str() + iso.size(), nullptr, 10));
    return 0;
}

} // namespace

std::string ConvertFromUtf8(const std::string& utf8, const std::string& codeset) {
    const UINT codePage = CodePageOf(codeset);
    return codePage == 0 ? utf8 : ToCodePage(utf8, codePage);
}

std::string ToSystemCodePage(const std::string& utf8) {
    return ToCodePage(utf8, GetACP());
}

} // namespace trevo
