#pragma once
// Pieces of progress that the three engines share: the current-file bar counts 2048-byte
// blocks whatever size a copy moves at once, bars take 32-bit values, and steps are
// numbered " [k of N]" in status texts, log lines and the extraction report.

#include "text/texts.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

namespace trevo {

inline constexpr std::int64_t kBarBlockBytes = 2048;

// A count for a bar; a count beyond 32 bits shows as a full bar.
inline std::int32_t ClampToBar(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

// The current-file bar's value for a number of bytes.
inline std::int32_t BarBlocks(std::int64_t bytes) {
    return ClampToBar(bytes / kBarBlockBytes);
}

// " [k of N]"
inline std::string Numbered(std::int64_t k, std::int64_t n) {
    return " [" + std::to_string(k) + Tr(Rs::_of_) + std::to_string(n) + "]";
}

} // namespace trevo
