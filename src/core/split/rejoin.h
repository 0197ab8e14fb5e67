#pragma once
// Rejoining a split: the parts FILE.001, FILE.002, ... beside a first part are found,
// checked for gaps and sizes that no split makes, joined into the original under a
// temporary name, checked against FILE.md5 when there is one, and only then given their
// name (and, when asked, the parts removed).

#include "app/job.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trevo {

struct RejoinRequest {
    std::string FirstPart;  // FILE.001
    std::string OutputPath; // empty: FILE beside the parts
    // Removes the parts once the rebuilt file has passed its check; only with a manifest,
    // since without one nothing shows that the rebuilt file is right.
    bool DeleteParts = false;
};

// What the start checks found.
struct PartSet {
    std::string Folder;    // of the parts, with a trailing delimiter (or empty)
    std::string WholeName; // FILE
    std::vector<std::string> Paths;
    std::vector<std::int64_t> Sizes;
    std::string ManifestPath; // FILE.md5 beside the parts; empty when there is none
    // From the manifest: each part's hash text, and the whole file's (empty when it does
    // not list the whole file).
    std::vector<std::string> PartHashes;
    std::string WholeHash;
};

// The file a rejoin writes: the request's output, or FILE beside the parts.
std::string RejoinOutputPath(const RejoinRequest& request);

// Finds the parts and makes the start checks: a first part whose name does not end in
// ".001" or that is no file; a missing number (also one that FILE.md5 lists after the last
// part found); a part FILE.md5 does not list; a part larger than the first, or smaller and
// followed by a part that is not empty (a split fills every part but the last it reaches,
// and leaves the ones after that empty); an output that is a part or the manifest;
// DeleteParts without a manifest; a manifest that cannot be read. Answers the parts or the
// refusal.
struct RejoinPlan {
    std::optional<Refusal> Refused;
    PartSet Parts;
};
RejoinPlan PlanRejoin(const RejoinRequest& request);

// Runs the rejoin as one job of the slot: the parts are copied in order into a temporary
// beside the output, each part's bytes and the whole hashed as they pass. When FILE.md5
// lists them, a part whose MD5 differs is named in JobResult::FailedCheck (every one of
// them) and nothing is written; otherwise the output gets its name and, with DeleteParts,
// the parts are removed (said in JobResult::Notes). A file error closes what is open,
// removes the temporary, returns the slot to idle and is raised again.
JobResult RejoinParts(const RejoinRequest& request, JobProgress& progress);

} // namespace trevo
