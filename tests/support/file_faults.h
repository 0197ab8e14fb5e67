#pragma once
// A failing disk for one test, without mounting anything: chosen file operations on paths
// that end with a given text fail with a chosen system error (for writes, once a file has
// taken a given number of bytes). The rules are removed when the object goes away.

#include "platform/file_io.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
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

// A file fault hook of the test's own (for example one that changes a source while it is
// copied), in place for the object's life.
class ScopedFaultHook {
  public:
    explicit ScopedFaultHook(FileFaultHook hook) { SetFileFaultHook(std::move(hook)); }
    ~ScopedFaultHook() { SetFileFaultHook({}); }
    ScopedFaultHook(const ScopedFaultHook&) = delete;
    ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

// Holds a copy in the middle, as a slow disk would: a write to a path ending with pathSuffix,
// once its file holds afterBytes bytes, waits (on whatever thread writes) until the test
// opens the gate. A test can then act, for example abort, while the copy is known to be
// under way. The gate opens by itself after ten seconds, so that a faulty job cannot hang
// the tests.
class WriteGate {
  public:
    WriteGate(const std::string& pathSuffix, std::int64_t afterBytes);
    ~WriteGate();
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    // True once a write has come to the gate.
    bool Reached() const { return reached_; }
    void Open() { open_ = true; }

  private:
    std::atomic_bool reached_{false};
    std::atomic_bool open_{false};
};

} // namespace trevo::test
