#pragma once
// A failing disk for one test, without mounting anything: chosen file operations on paths
// that end with a given text fail with a chosen system error (for writes, once a file has
// taken a given number of bytes). The rules are removed when the object goes away.

#include "platform/file_io.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trevo::test {

class FileFaults {
  public:
    FileFaults() = default;
    ~FileFaults();
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    // Fails operation on every path ending with pathSuffix with errorCode (an errno value
    // such as ENOSPC or EIO). A write fails only once its file holds afterBytes bytes.
    FileFaults& Fail(FileOperation operation, const std::string& pathSuffix, int errorCode,
                     std::int64_t afterBytes = 0);

  private:
    struct Rule {
        FileOperation operation;
        std::string suffix;
        int code;
        std::int64_t afterBytes;
    };
    std::vector<Rule> rules_;
};

} // namespace trevo::test
