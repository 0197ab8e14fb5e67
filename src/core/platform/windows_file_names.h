#pragma once
// File names made safe for Windows: an entry of a joined set may carry a name that was valid
// where it was joined but that Windows refuses or reads as a device; and the form of a long
// path that Windows takes beyond 260 characters. Pure text work, so it is tested on every
// system; the extraction engine and the Windows file calls apply it.

#include <string>
#include <string_view>

namespace trevo {

// Returns a name that Windows can create as an ordinary file, changed as little as possible:
// - each character that a Windows file name cannot hold (< > : " | ? * and the control
//   characters 0x00-0x1F) becomes "_", and so does each broken piece of UTF-8 (a byte or
//   the start of a sequence that is no character), which UTF-16 cannot hold;
// - each dot or space at the end becomes "_", since Windows would drop them and the file
//   would land under another name (or, for "." and "..", on a folder);
// - a reserved device name gets "_" in front: CON, PRN, AUX, NUL, CONIN$, CONOUT$,
//   COM0-COM9 and LPT0-LPT9 (also with the superscript digits 1, 2 and 3), in any letter
//   case, alone or before an extension ("con.txt", "Com1.tar.gz") and with spaces between
//   the name and its extension ("nul .txt"), which Windows drops as well;
// - an empty name becomes "_".
// The name is one component: folder delimiters are the caller's business and stay as they are.
// Text is UTF-8; its characters from U+0080 up pass through unchanged.
std::string WindowsSafeFileName(std::string_view name);

// The extended-length form of a full Windows path, which the system's wide calls take up to
// 32767 characters whatever its long-path policy says: "C:\data\a.txt" becomes
// "\\?\C:\data\a.txt", a share's "\\server\share\a.txt" becomes
// "\\?\UNC\server\share\a.txt". A path in that form already, a device path ("\\.\COM1")
// and anything that is not a full path (no drive, no share) stay as they are, and so does a
// path with a name of more than 255 characters, which no Windows file system holds (the
// system then says that the name is too long). The system
// reads an extended-length path as it stands, so fullPath must be normalized already ("\"
// delimiters, no "." or ".." components), as GetFullPathNameW gives it.
std::wstring ExtendedLengthPath(std::wstring_view fullPath);

} // namespace trevo
