#pragma once
// Sizes as trevo-cli takes them: a byte count, or a number with one of the split page's
// units (KB KiB MB MiB GB GiB), also with decimals that make whole bytes ("4.7GB").

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace trevo::cli {

// The number of bytes, at least 1, or why the text is not a size (without the text).
std::variant<std::int64_t, std::string> ParseSize(std::string_view text);

} // namespace trevo::cli
