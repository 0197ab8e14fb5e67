#pragma once
// Text and path helpers shared by the engines and the window: UTF-8 paths to native
// paths, the pieces of a path (folder, name, extension), and the conversion of log text
// to the system's code page.

#include <filesystem>
#include <string>
#include <string_view>

namespace trevo {

// The path delimiter of this system ('\\' on Windows, '/' elsewhere), and whether a
// character is one (on Windows both '\\' and '/').
extern const char kPathDelimiter;
bool IsPathDelimiter(char c);

// A path's text to a native path and back: UTF-8 to UTF-16 on Windows; on POSIX systems
// the bytes are kept as they are, so a name that is not valid UTF-8 survives the trip.
std::filesystem::path ToPath(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// The last component of a path (what follows the last delimiter).
std::string ExtractFileName(std::string_view path);
// The folder part of a path, with its trailing delimiter; empty when there is none.
std::string ExtractFilePath(std::string_view path);
// The extension of the path's name from its last full stop on, full stop included;
// empty when the name has none.
std::string ExtractFileExt(std::string_view path);
// ASCII upper case; other bytes unchanged.
std::string AsciiUpper(std::string_view text);
// The folder with one trailing delimiter (added when missing).
std::string IncludeTrailingDelimiter(std::string_view folder);

// The text with its control characters shown as escapes: \n, \r, \t, and \xHH for the other
// C0 ones (bytes below 0x20, and 0x7F), \u0080 to \u009f for the C1 ones; and each byte that
// is not part of a valid UTF-8 sequence as \xHH. So a name can never start a line of its own
// in a log, nor reach a terminal as a command, and every report shows the same bytes alike.
std::string EscapeControls(std::string_view text);
// The text with each control character (C0 or C1) replaced by "_", for a file name.
std::string ReplaceControls(std::string_view text);
// A name made only of spaces, in double quotes, so that a message shows that there is one;
// any other text as it is.
std::string QuotedIfBlank(std::string_view name);

// The length of the UTF-8 sequence that starts at text[at]: 1 to 4 when a valid one starts
// there (overlong forms, surrogates and values above U+10FFFF are not valid), 0 when none
// does; *fitting (when given) is then the length of the maximal invalid subpart there (the
// bytes of a sequence that fit before it broke off, at least 1).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, std::size_t* fitting = nullptr);

// True when the text is not empty and holds only the ASCII digits 0 to 9.
bool IsAllDigits(std::string_view text);

// Converts UTF-8 text to the system's narrow code page for the log; characters the code
// page lacks become the conversion's replacement character. Unchanged on UTF-8 systems.
std::string ToSystemCodePage(const std::string& utf8);

// Converts UTF-8 text to the named charset (an iconv name such as "ISO-8859-7", or a
// Windows code page such as "CP1253"), with "?" for what the charset lacks. UTF-8, and the C
// locale's ASCII, leave the text unchanged.
std::string ConvertFromUtf8(const std::string& utf8, const std::string& codeset);

} // namespace trevo
