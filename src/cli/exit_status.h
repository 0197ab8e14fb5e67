#pragma once
// The exit statuses of trevo-cli, one for each way a command can end; --help and README
// list the same.

namespace trevo::cli {

enum ExitStatus : int {
    kExitDone = 0,
    kExitFailed = 1,      // a file could not be read or written
    kExitUsage = 2,       // a wrong command line, or a job that refused to start
    kExitCheckFailed = 4, // a damaged index, a wrong or short entry, a bad part
    kExitInterrupted = 130,
};

} // namespace trevo::cli
