#pragma once
// Reads a desktop entry the way a desktop does: a key's value as it stands in the file, and
// an Exec value split into the program's arguments by the rules freedesktop.org gives
// launchers, so that tests can check and run what a launcher would run.

#include <optional>
#include <string>
#include <vector>

namespace trevo::test {

// The value of a key of the [Desktop Entry] group as it stands in the file.
std::optional<std::string> DesktopEntryValue(const std::string& text, const std::string& key);

// An Exec value read the way launchers are told to: the string escapes first, then the
// arguments split at spaces with their quoting undone, then "%%" as a literal "%" (field
// codes such as %f stay as written, for the caller to replace).
std::vector<std::string> ParseExec(const std::string& value);

} // namespace trevo::test
