/*
 * Makes chosen file operations fail or wait by installing a file fault hook, which answers an
 * error code, or 0 to let the operation go on. The destructors install an empty hook and do not
 * bring back an earlier one, so these objects are not meant to be nested.
 */
#include "file_faults.h"

#include <chrono>
#include <thread>

namespace trevo::test {

FileFaults::~FileFaults() {
    SetFileFaultHook({});
}

FileFaults& FileFaults::Fail(FileOperation operation, const std::string& pathSuffix, int errorCode,
                             std::int64_t afterBytes) {
    rules_.push_back({operation, pathSuffix, errorCode, afterBytes});
    // The hook holds a copy of the rules, so it is installed anew after each added rule.
    SetFileFaultHook(
        [rules = rules_](FileOperation op, const std::string& path, std::int64_t bytes) {
            for (const Rule& r : rules) {
                if (r.operation != op || !path.ends_with(r.suffix))
                    continue;
                // With afterBytes 100, a write at 99 bytes passes and one at 100 fails.
                if (op == FileOperation::Write && bytes < r.afterBytes)
                    continue;
                return r.code;
            }
            return 0;
        });
    return *this;
}

WriteGate::WriteGate(const std::string& pathSuffix, std::int64_t afterBytes) {
    SetFileFaultHook([this, pathSuffix, afterBytes](FileOperation op, const std::string& path,
                                                    std::int64_t bytes) {
        if (op != FileOperation::Write || bytes < afterBytes || !path.ends_with(pathSuffix))
            return 0;
        reached_ = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // open_ is never cleared, so once the gate is open later writes pass without waiting. Both
        // flags are atomic because the writer may be on another thread than the test.
        while (!open_ && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0;
    });
}

WriteGate::~WriteGate() {
    SetFileFaultHook({});
}

} // namespace trevo::test
