#pragma once
// The interface languages, in the order of the language list (the index that Settings.ini
// stores). A language is its code and the resource string of its name; the code names
// everything else it needs: its catalogue lang/default.<code>.po, its flag flags/<code>.svg,
// Qt's translations qtbase_<code>.qm (and lang/qt.<code>.po where Qt has none), and its
// entry in the AppStream metadata. English is built in and needs no catalogue.

#include "text/texts.h"

#include <array>
#include <string_view>

namespace trevo {

struct Language {
    std::string_view Code;
    Rs Name;
};

inline constexpr std::array<Language, 3> kLanguages = {{
    {"en", Rs::unit1english},
    {"el", Rs::unit1greek},
    {"it", Rs::unit1italian},
}};

inline constexpr int kLanguageCount = static_cast<int>(kLanguages.size());

} // namespace trevo
