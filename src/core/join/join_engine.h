#pragma once
// The join engine: an ordered list of files becomes a LOF (their bytes) and a LOFi (their
// index entries), or one LOFx, with an MD5 per file when hashing is on and an optional
// log. It runs on the window's thread and reports through JobControl.

#include "app/job_control.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace trevo {

// What the Join button takes from the window when the job starts.
struct JoinRequest {
    std::vector<std::string> Paths; // at least one, in join order
    bool Hashing = true;
    bool MakeLOFx = false;
    bool WriteLog = false;
};

// The message that refuses the request before anything is created or emptied, or empty
// when the join may start: an output (LOF, LOFi, LOFx or log) must not be one of the
// files to join.
std::string JoinRefusal(const JoinRequest& request);

// Raised by JoinFiles, with JoinRefusal's message, when a request that JoinRefusal would
// refuse reaches it anyway; nothing has been created or emptied then.
class JoinRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Runs the join. Ends with FinishJob(JobSlot::Join). A file error closes every open file,
// logs the error when a log is open, returns the slot to idle and is raised again as
// FileError for the window to show. A request with no paths (std::invalid_argument) or one
// that JoinRefusal refuses (JoinRefused) returns the slot to idle and touches no file.
void JoinFiles(const JoinRequest& request, JobControl& jc);

} // namespace trevo
