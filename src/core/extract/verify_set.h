#pragma once
// Checking a joined set where it lies: every entry's bytes in the LOF or LOFx are hashed,
// the data area read once from front to back, and compared with the MD5 stored in the
// index. Nothing is written. It runs as a job, so a front end shows its progress and can
// abort it as it aborts the engines.

#include "app/job.h"
#include "formats/lof_format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevo {

enum class EntryVerdict {
    Ok,     // the bytes have the stored MD5
    Failed, // they have another one
    Short,  // the data area ended before the entry's size
    NoHash, // joined without hashing: nothing to compare with
};

struct VerifiedEntry {
    std::size_t Number = 0;      // from 1, as the set's listing numbers them
    std::string Name;            // the stored name
    std::int64_t Size = 0;       // as stored
    std::int64_t BytesFound = 0; // of them in the data area
    std::string StoredHash;
    std::string Digest; // of the bytes found
    EntryVerdict Verdict = EntryVerdict::Ok;
};

struct VerifyRequest {
    std::string Path; // the LOFi or LOFx
};

// Told of each entry as soon as it has been checked, in index order.
using VerifyListener = std::function<void(const VerifiedEntry&)>;
// Told of the set's entries once its index has been read, before any entry is checked (a
// progress line names them); they stay as they are until the job returns.
using IndexListener = std::function<void(const std::vector<TFileIndex>& entries)>;

// Reads the index and checks every entry against the data, telling the listener of each
// (and indexRead, when given, of the entries read).
// Refuses what CheckSetPath refuses. The result's FailedCheck names the entries that failed
// or were short and a damaged index ("2 of 5 files failed the check: [2]b, [4]d."); a
// damaged index is also said in Notes (where the reading stopped). Aborts between blocks,
// of the index as of the data.
// A file error (an index or data file that cannot be read) returns the slot to idle and is
// raised again.
JobResult VerifySet(const VerifyRequest& request, JobProgress& progress,
                    const VerifyListener& listener, const IndexListener& indexRead = {});

} // namespace trevo
