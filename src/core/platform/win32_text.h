#pragma once
// Text at the edge of the Win32 API: UTF-8 to UTF-16 and back for the W functions, and the
// system's text for an error code. Windows only (win32_text_windows.cpp); the rest of the
// program keeps its text in UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace trevo {

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// The system's text for a Win32 error code, as UTF-8, without the full stop and line end
// that the system adds; "error N" when the system has none.
std::string Win32ErrorText(std::uint32_t code);

} // namespace trevo
