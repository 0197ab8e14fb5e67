/*
 * Splits a log into its lines and returns them without their time stamps, checking line ends and
 * stamp layout on the way.
 */
#include "log_lines.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

namespace trevo::test {

std::vector<std::string> LogMessages(const std::string& path) {
    const std::string text = ReadAll(path);
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "line without CR LF";
        if (end == std::string::npos)
            break;
        // Only the stamp's fixed characters are compared, the "[" at 0 and "] : " from 24; the
        // date's digits are not.
        const std::string line = text.substr(start, end - start);
        // "[yyyy-mm-dd hh:nn:ss.zzz] : " is 28 characters with a one-character separator.
        EXPECT_EQ(line.size() >= 28 ? line.substr(0, 1) + line.substr(24, 4) : line, "[] : ")
            << line;
        // A line too short for a stamp is kept whole.
        messages.push_back(line.size() >= 28 ? line.substr(28) : line);
        start = end + 2;
    }
    return messages;
}

} // namespace trevo::test
