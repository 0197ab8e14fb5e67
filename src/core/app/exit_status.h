#pragma once
// The exit statuses of both programs, one for each way a job or a command can end; their
// --help texts, the manual page and README list the same.

#include "app/job.h"

namespace trevo {

enum ExitStatus : int {
    kExitDone = 0,
    kExitFailed = 1,        // a file could not be read or written, or the job was aborted
    kExitUsage = 2,         // a wrong command line, or a job that refused to start
    kExitCheckFailed = 4,   // a damaged index, a wrong or short entry, a bad part
    kExitInterrupted = 130, // trevo-cli: a job ended by a signal
};

// The status of a job that ran to its end (one that raised is kExitFailed): refused
// kExitUsage (kExitCheckFailed when refused for damaged inputs), aborted kExitFailed, done
// with files that failed their check kExitCheckFailed, else kExitDone.
inline int ExitStatusFor(const JobResult& result) {
    switch (result.Outcome) {
    case JobOutcome::Refused:
        return result.RefusedForDamage ? kExitCheckFailed : kExitUsage;
    case JobOutcome::Aborted:
        return kExitFailed;
    case JobOutcome::Finished:
        break;
    }
    return result.FailedCheck.empty() ? kExitDone : kExitCheckFailed;
}

} // namespace trevo
