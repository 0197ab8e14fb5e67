#pragma once
// The files a command takes, as given: each argument is a path, except "-" (the paths
// listed on standard input) and "@LISTFILE" (the paths listed in that file), one path a
// line with its bytes kept as they are (on Windows a line may end with "\r\n") and empty
// lines skipped; so thousands of files need
// no long command line. A file whose name starts with "@" is given as "./@name".

#include <string>
#include <vector>

namespace trevo::cli {

// Raises FileError when a list file cannot be read, and std::invalid_argument when "-"
// is given twice.
std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& arguments);

// The lines of a list's text without their line feeds (on Windows also without a carriage
// return before one), empty ones left out.
std::vector<std::string> ListedPaths(const std::string& text);

} // namespace trevo::cli
