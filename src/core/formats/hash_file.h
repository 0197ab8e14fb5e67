#pragma once
// MD5 of a whole file on a short-lived worker thread while the window thread keeps
// handling its events. The worker hands its result over through HashResult and HashDone;
// the waiting side wakes as soon as the worker is done.

#include "app/job_control.h"

#include <optional>
#include <string>

namespace trevo {

// Runs one worker on the file at path (UTF-8) and waits for it, handling events through
// jc.PumpEvents() at least every 100 ms. Returns the hash text (32 uppercase hex digits),
// or nothing when the slot's abort was requested during the wait (the digest is finished
// first, then dropped). A file that cannot be opened hashes as empty input. A read error
// in the middle of the file raises FileError.
std::optional<std::string> HashFile(const std::string& path, JobControl& jc, JobSlot slot);

} // namespace trevo
