#pragma once
// What every engine promises when a file operation fails under it or the user aborts it,
// shared by the join, extraction and split tests: the job ends with the file error, the
// files it opened are closed, the slot is idle again, nothing half-written stays (no output,
// no temporary) and the log's last line is the error's text. A fault table is rows of
// FaultRow, each a failing disk made with FileFaults; ExpectFaultContract runs one job under
// one row and checks all of that. Aborts come as a user's click would: through onPump.

#include "file_faults.h"
#include "platform/file_io.h"
#include "recording_job_control.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace trevo::test {

// One failing file operation of a job.
struct FaultRow {
    const char* label;
    FileOperation operation;
    const char* suffix; // of the path that fails
    int code;           // the system's error, an errno value
    std::int64_t afterBytes;
    const char* status; // the status line when the job stopped
};

void PrintTo(const FaultRow& row, std::ostream* os);

// Names a parameterised test's instances after their rows' labels.
inline constexpr auto kByLabel = [](const auto& info) { return std::string(info.param.label); };

// A job stopped by a file error, as the error described it; all empty when none came.
struct FailedJob {
    std::string text;
    std::string path;
    std::string systemText;
};

// Runs job, which must end with a FileError, and checks what every job that a file error
// stopped leaves: no descriptor of its own still open and the slot idle (ExpectAbandoned).
FailedJob ExpectFileError(RecordingJobControl& jc, JobSlot slot, const std::function<void()>& job);

// The last line of the log at logPath is text.
void ExpectLogEndsWith(const std::string& logPath, const std::string& text);

// The files a faulted job must not leave behind.
struct FaultScene {
    std::string folder;              // where its outputs and their temporaries go
    std::string logPath;             // its log; empty when the job writes none
    std::vector<std::string> absent; // outputs that must not exist afterwards
};

// Runs job under row's fault and checks the whole contract: the FileError names a path that
// ends with the row's suffix and the system's text for its code, ExpectFileError's checks,
// the row's status line, no temporaries in scene.folder, none of scene.absent, and the error
// as the log's last line (unless the log itself is what cannot be written). Returns the
// error's text. reportedSuffix, when given, is what the FileError's path ends with instead:
// a file the user never sees, whose failure is told under the output it makes up.
std::string ExpectFaultContract(const FaultRow& row, RecordingJobControl& jc, JobSlot slot,
                                const FaultScene& scene, const std::function<void()>& job,
                                const char* reportedSuffix = nullptr);

// Requests the slot's abort, as a click on its button does, while the status line reads
// status.
void AbortOnStatus(RecordingJobControl& jc, JobSlot slot, const std::string& status);

// Requests the slot's abort once a write has come to gate, then lets the write go on: the
// abort arrives while the file behind the gate is known to be half written.
void AbortAtGate(RecordingJobControl& jc, JobSlot slot, WriteGate& gate);

} // namespace trevo::test
