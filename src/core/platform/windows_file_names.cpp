#include "platform/windows_file_names.h"

#include "platform/platform_text.h"

#include <array>

namespace trevo {
namespace {

bool IsRefusedCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20)
        return true;
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return false;
    }
}

bool IsReservedDeviceName(std::string_view base) {
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    const std::string upper = AsciiUpper(base);
    for (const std::string_view name : kPlain)
        if (upper == name)
            return true;
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0))
        return false;
    const std::string_view number = std::string_view(upper).substr(3);
    // Windows also reserves these names with the superscript digits, as UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

} // namespace

std::string WindowsSafeFileName(std::string_view name) {
    // Windows names are UTF-16: bytes that are no UTF-8 have no character to become.
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        std::size_t fitting = 0;
        const std::size_t length = Utf8SequenceAt(name, at, &fitting);
        if (length == 0) {
            out.push_back('_');
            at += fitting;
            continue;
        }
        out.append(name.substr(at, length));
        at += length;
    }
    for (char& c : out)
        if (IsRefusedCharacter(c))
            c = '_';
    for (auto it = out.rbegin(); it != out.rend() && (*it == '.' || *it == ' '); ++it)
        *it = '_';
    if (out.empty())
        return "_";
    // Windows compares the part before the first dot, without the spaces that end it.
    std::string_view base = std::string_view(out).substr(0, out.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    if (IsReservedDeviceName(base))
        out.insert(out.begin(), '_');
    return out;
}

std::wstring ExtendedLengthPath(std::wstring_view fullPath) {
    // A name longer than any file system of Windows holds: the short form, which the system
    // refuses as too long, says so, where the long form would be refused as an invalid name.
    std::size_t run = 0;
    for (const wchar_t c : fullPath) {
        run = c == L'\\' ? 0 : run + 1;
        if (run > 255)
            return std::wstring(fullPath);
    }
    const auto isLetter = [](wchar_t c) {
        return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
    };
    if (fullPath.size() >= 3 && isLetter(fullPath[0]) && fullPath[1] == L':' &&
        fullPath[2] == L'\\')
        return L"\\\\?\\" + std::wstring(fullPath);
    if (fullPath.starts_with(L"\\\\?\\") || fullPath.starts_with(L"\\\\.\\"))
        return std::wstring(fullPath);
    // A share: "\\" then a server name and a share name, each followed by something.
    if (fullPath.size() > 2 && fullPath.starts_with(L"\\\\") && fullPath[2] != L'\\')
        return L"\\\\?\\UNC" + std::wstring(fullPath.substr(1));
    return std::wstring(fullPath);
}

} // namespace trevo
