/*
 * Puts the paths of each list argument where that argument stood, so the result keeps the order of
 * the arguments. A list is read whole into memory and cut into lines by ListedPaths. Paths named
 * twice stay twice, and of all the names only those of list files are looked up on disk here.
 */
#include "path_list.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace trevo::cli {
namespace {

std::string ReadStandardInput() {
    std::string text;
    char block[64 * 1024];
    while (const std::size_t got = std::fread(block, 1, sizeof block, stdin))
        text.append(block, got);
    // A read of 0 bytes ends the loop at the end of input and on an error alike; without this test
    // a broken read would pass for a shorter list.
    if (std::ferror(stdin))
        ThrowFileError("standard input", errno);
    return text;
}

} // namespace

std::vector<std::string> ListedPaths(const std::string& text) {
    std::vector<std::string> paths;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::size_t last = end;
#ifdef _WIN32
        // Lists made on Windows end their lines with "\r\n"; no Windows name holds a "\r".
        if (last > from && text[last - 1] == '\r')
            --last;
#endif
        if (last > from)
            paths.push_back(text.substr(from, last - from));
        // For "a\n\nb" from goes 0, 2, 3, 5: the empty line at 2 is skipped, and the last line
        // needs no line feed.
        from = end + 1;
    }
    return paths;
}

std::vector<std::string> ExpandFileArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    bool stdinRead = false;
    for (const std::string& argument : arguments) {
        std::vector<std::string> listed;
        if (argument == "-") {
            if (stdinRead)
                throw std::invalid_argument("\"-\" (standard input) can be given only once");
            stdinRead = true;
            listed = ListedPaths(ReadStandardInput());
        } else if (argument.size() > 1 && argument.front() == '@') {
            // A list that is not there is a missing input, as a missing file to join is.
            const std::string list = argument.substr(1);
            if (!PathExists(list))
                throw std::invalid_argument(EscapeControls(MissingPathMessage(list)));
            listed = ListedPaths(ReadWholeFile(list));
        } else {
            paths.push_back(argument);
            continue;
        }
        // Listed lines are added as they stand: a line "-" or "@x" in a list is a path, not
        // another list to open.
        paths.insert(paths.end(), listed.begin(), listed.end());
    }
    return paths;
}

} // namespace trevo::cli
