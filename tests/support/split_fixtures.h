#pragma once
// Parts for the tests of what follows a split (rejoining, the rejoin scripts): a file cut by
// the split engine itself into a folder, with FILE.md5 beside the parts when asked for, as
// trevo-cli split --manifest writes it.

#include "split/split_engine.h"
#include "temp_dir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trevo::test {

// A split of the file at inputPath into `parts` parts in folder, nothing else asked for.
SplitRequest IntoParts(const std::string& inputPath, const std::string& folder, int parts);

// Cuts the file at inputPath into `parts` parts in folder (with a trailing delimiter) and
// answers the path of the first part. Records a test failure when the split does not finish.
std::string SplitIntoParts(const std::string& inputPath, const std::string& folder, int parts,
                           bool manifest);

// Writes parts base.001, base.002, ... of the given sizes into dir (base.0001, ... for more than
// 999), part k filled with PatternBytes(size, k); a size below zero leaves that number out.
void WriteParts(TempDir& dir, const std::string& base, const std::vector<std::int64_t>& sizes);

} // namespace trevo::test
