#pragma once
// The texts of the freedesktop associations: the shared-mime-info package, the desktop entry
// with its quoted Exec line, and the edit of mimeapps.list that takes our defaults out again.
// Pure text work, tested on every system; associations_freedesktop.cpp writes the files.

#include <string>
#include <string_view>
#include <vector>

namespace trevo {

inline constexpr const char* kLofiMimeType = "application/x-trevo-lofi";
inline constexpr const char* kLofxMimeType = "application/x-trevo-lofx";
inline constexpr const char* kTrevoDesktopId = "trevo.desktop";

// The shared-mime-info package declaring both types with their globs, comments and icons.
std::string TrevoMimePackage();

// One argument of an Exec line as desktop files write it (the rules that launchers read):
// quoted when it holds a reserved character (with ", `, $ and \ escaped inside the quotes),
// "%" written "%%", and then the string escapes of the file (\\, \n, \t, \r).
std::string DesktopExecArgument(std::string_view argument);

// The desktop entry that opens both types with the program at programPath.
std::string TrevoDesktopEntry(const std::string& programPath);

struct MimeAppsEdit {
    bool changed = false;     // false: nothing of ours was there; text is the input unchanged
    bool nothingLeft = false; // the text holds only blank lines: the file can go
    std::string text;
};

// Takes desktopId out of the defaults of the given MIME types in every [Default Applications]
// group: a line naming only desktopId goes, a list keeps its other entries. A group left
// without entries goes with its header (and, at the end of the file, with the blank lines
// before it, as xdg-mime adds them). Every other line stays byte for byte.
MimeAppsEdit RemoveDefaultApplication(std::string_view mimeAppsText,
                                      const std::vector<std::string_view>& mimeTypes,
                                      std::string_view desktopId);

} // namespace trevo
