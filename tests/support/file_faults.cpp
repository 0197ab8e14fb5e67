#include "file_faults.h"

namespace trevo::test {

FileFaults::~FileFaults() {
    SetFileFaultHook({});
}

FileFaults& FileFaults::Fail(FileOperation operation, const std::string& pathSuffix, int errorCode,
                             std::int64_t afterBytes) {
    rules_.push_back({operation, pathSuffix, errorCode, afterBytes});
    SetFileFaultHook(
        [rules = rules_](FileOperation op, const std::string& path, std::int64_t bytes) {
            for (const Rule& r : rules) {
                if (r.operation != op || !path.ends_with(r.suffix))
                    continue;
                if (op == FileOperation::Write && bytes < r.afterBytes)
                    continue;
                return r.code;
            }
            return 0;
        });
    return *this;
}

} // namespace trevo::test
