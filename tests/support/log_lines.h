#pragma once
// The messages of an operation log as a test compares them: each line without its time
// stamp. Reading also checks, as test failures, the stamp's shape and the CR LF after
// every line.

#include <string>
#include <vector>

namespace trevo::test {

std::vector<std::string> LogMessages(const std::string& path);

} // namespace trevo::test
