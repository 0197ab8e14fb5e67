#pragma once
// Sizes as trevo-cli takes them: a byte count, or a number with one of the split page's
// units (KB MB GB in 1000s, KiB MiB GiB in 1024s) or one of split(1)'s letters (K M G T in
// 1024s: "100M", "1k"), in any letter case, also with decimals that make whole bytes
// ("4.7GB"). B means bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace trevo::cli {

// The number of bytes, at least 1, or why the text is not a size (without the text).
std::variant<std::int64_t, std::string> ParseSize(std::string_view text);

} // namespace trevo::cli
