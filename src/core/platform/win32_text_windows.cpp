/*
 * Converts text by calling the Win32 converters twice, once to measure and once to fill a string
 * of that size; the error text is fetched as UTF-16 and goes through the same conversion.
 */
#include "platform/win32_text.h"

#include <windows.h>

namespace trevo {

std::wstring Utf8ToWide(std::string_view utf8) {
    // A length of zero makes the API fail, so empty text is answered here.
    if (utf8.empty())
        return {};
    // With an explicit length the count holds no terminating zero: the two bytes of U+00E9 give 1.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

std::string Win32ErrorText(std::uint32_t code) {
    // The W form, because the narrow FormatMessage answers in the ANSI code page.
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A failed call leaves buffer null; the view is then empty and the result becomes "error N".
    std::wstring_view wide(buffer, buffer ? length : 0);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                             wide.back() == L'.'))
        wide.remove_suffix(1);
    std::string text = WideToUtf8(wide);
    // Freed only now, because wide points into this buffer until the text is copied.
    LocalFree(buffer);
    return text.empty() ? "error " + std::to_string(code) : text;
}

} // namespace trevo
