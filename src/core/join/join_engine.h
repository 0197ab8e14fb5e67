#pragma once
// The join engine: an ordered list of files becomes a LOF (their bytes) and a LOFi (their
// index entries), or one LOFx, with an MD5 per file when hashing is on and an optional
// log. It runs on the window's thread and reports through its slot's JobProgress.

#include "app/job.h"

#include <optional>
#include <string>
#include <vector>

namespace trevo {

// What the Join button takes from the window when the job starts.
struct JoinRequest {
    std::vector<std::string> Paths; // in join order
    bool Hashing = true;
    bool MakeLOFx = false;
    bool WriteLog = false;
    // The path the outputs are named after, in place of the first file: OutputBase + ".lof"
    // and ".lofi", or ".lofx", and ".lof.log". Empty: the first file (the window's naming).
    std::string OutputBase;
};

// The LOF path of a join: OutputBase + ".lof", or the first file's + ".lof" without one.
// The LOFi, LOFx and log names follow from it (LofiPathFor, LofxPathFor, + ".log").
std::string JoinLofPath(const JoinRequest& request);

// The start checks, made before anything is created or emptied: an empty list ("Please
// load some files"), and an output (LOF, LOFi, LOFx or log) that is one of the files to
// join. Nothing when the join may start.
std::optional<Refusal> CheckJoinStart(const JoinRequest& request);

// Runs the join as one job of the slot: begins it, refuses what CheckJoinStart refuses,
// and ends with FinishJob. A file error closes every open file, logs the error when a log
// is open, returns the slot to idle and is raised again as FileError for the caller to show.
JobResult JoinFiles(const JoinRequest& request, JobProgress& progress);

} // namespace trevo
