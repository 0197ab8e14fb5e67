#pragma once
// A process killed in the middle of committing its outputs, as a power cut or kill -9 would
// leave it: the work runs in a child process that ends at once (no clean-up, no destructors)
// just before its n-th rename or removal of a file, counted from 0. POSIX only.

#include <functional>

namespace trevo::test {

// Runs work in a child process that dies before its stopAt-th rename or removal; answers
// true when it died there, false when work ended first (no such step). A failure of work
// itself fails the calling test.
bool RunUntilCommitStep(int stopAt, const std::function<void()>& work);

} // namespace trevo::test
