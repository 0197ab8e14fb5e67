#pragma once
// Checks that the engine tests share: a slot returned to idle after a file error, and the
// number of open file descriptors, to show that an engine closed what it opened.

#include "recording_job_control.h"

#include <cstddef>

namespace trevo::test {

// The slot is idle again after a job that a file error ended (flags cleared, button idle
// and enabled, side controls enabled, bars at 0), and the status line does not claim the
// job was done.
void ExpectAbandoned(const RecordingJobControl& jc, JobSlot slot);

// The number of file descriptors the process has open (0 where the system does not tell).
std::size_t OpenDescriptors();

} // namespace trevo::test
