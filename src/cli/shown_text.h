#pragma once
// Names as trevo-cli prints them. Stored names and paths are bytes: on a terminal their
// control characters are shown as escapes and bytes that are not UTF-8 as \xHH, so a name
// can neither start a line of its own nor reach the terminal as a command; in JSON they
// become a valid string.

#include <string>
#include <string_view>

namespace trevo::cli {

// Whether the text is valid UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool IsUtf8(std::string_view text);

// The text as every report shows it (EscapeControls): control characters escaped (\n, \t,
// \xHH, \u0080 to \u009f) and each byte that is not part of a valid UTF-8 sequence as \xHH.
std::string ShownText(std::string_view text);

// The text as a JSON string, quotes included: ", \ and control characters (C1 included)
// escaped, bytes
// that are not UTF-8 replaced by U+FFFD, one for each maximal invalid part (a JSON string
// holds characters, not bytes).
std::string JsonString(std::string_view text);

// The text's bytes as lowercase hexadecimal digits.
std::string HexBytes(std::string_view text);

} // namespace trevo::cli
