#pragma once
// Scripts written beside a split's parts that rebuild the file where Trevo is not installed:
// FILE.join.sh (POSIX sh: cp and cat, then md5sum when FILE.md5 is there) and FILE.join.bat
// (Windows: copy /b into a temporary, then certutil's MD5 compared with the whole file's
// digest before the temporary takes the name). A file name
// may hold any byte; each script quotes it for its shell so that no name can run a command.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevo {

// "FILE.join.sh" and "FILE.join.bat" in the folder of the parts.
std::string PosixRejoinScriptPath(std::string_view partsFolder, std::string_view wholeName);
std::string WindowsRejoinScriptPath(std::string_view partsFolder, std::string_view wholeName);

// The name as one word of a POSIX shell: in single quotes, a quote inside as '\''.
std::string ShellQuoted(std::string_view text);

// The sh script for wholeName (the name alone) and its parts .001 to partCount: the parts
// are joined into a temporary in a new folder inside the script's own (with the first part's
// permissions), FILE.md5 (when present) checks the parts and the temporary, and only a
// rebuild that passes is renamed to the whole name; one that fails leaves the name alone.
// Without FILE.md5 it says on standard error that nothing was checked.
std::string PosixRejoinScript(std::string_view wholeName, std::int64_t partCount);

// The batch file (CR LF lines) for the same: the parts are copied into a temporary in the
// output folder (the script's own, or the folder its first argument names), certutil's MD5 of
// it is compared with wholeHash (hash text), and only a rebuild that passes is moved to the
// whole name. Started from Explorer it waits for a key before its window closes. Nothing when
// the name cannot be quoted in a batch file at all (a double quote or a control character;
// Windows allows neither in a file name).
std::optional<std::string> WindowsRejoinScript(std::string_view wholeName, std::int64_t partCount,
                                               std::string_view wholeHash);

} // namespace trevo
