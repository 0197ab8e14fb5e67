#pragma once
// The interface languages (English, Greek, Italian: the order of the language list) and
// loading one catalogue, lang/default.<code>.po beside the program, into the current values
// of the resource strings. The window then puts the new values on its controls.

#include <optional>
#include <string>
#include <string_view>

namespace trevo {

// The code of the language at index in the language list (kLanguages); nothing for an
// index outside the list (no item selected).
std::optional<std::string_view> LanguageCode(int index);

// The catalogue of a language: programFolder (with its trailing delimiter) +
// "lang/<name>.<code>.po"; "default" is the program's own, "qt" the one of Qt's texts.
std::string CataloguePath(std::string_view programFolder, std::string_view code,
                          std::string_view name = "default");

// Gives the resource strings of unit ("Unit1": every string named "unit1.<id>") their
// values from the catalogue at path: the entry whose reference is the string's name, else
// the entry whose msgid is its English default, else the English default itself. So a
// catalogue puts back English wherever it has no translation, and English needs no
// catalogue of its own once the program starts in it.
// Without a file at path (nothing there, or a folder) nothing changes. Neither does it when
// the file cannot be read (also when it is no regular file, or larger than
// kMaxConfigFileBytes): the answer is then the reason, for the caller to show; it is empty
// in every other case.
std::optional<std::string> LoadTranslation(std::string_view unit, const std::string& path);

} // namespace trevo
