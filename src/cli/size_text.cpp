/*
 * Reads a size with integer arithmetic alone, so that decimals are exact. The text is taken apart
 * into whole digits, fraction and unit, and each product or sum is checked against the 64-bit
 * limit before it is made. Failures come back as a reason without the text, and SplitRequestFor
 * adds the option and what was typed.
 */
#include "size_text.h"

#include "platform/platform_text.h"
#include "split/split_plan.h"

#include <limits>

namespace trevo::cli {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The bytes of a unit's text, letter case ignored; 0 when it is none.
std::int64_t UnitBytes(std::string_view unit) {
    const std::string wanted = AsciiUpper(unit);
    // A number without a unit counts bytes.
    if (wanted.empty() || wanted == "B")
        return 1;
    for (const SizeUnit& u : SizeUnits)
        if (AsciiUpper(u.Text) == wanted)
            return u.Bytes;
    // split(1)'s single letters: powers of 1024, as "100M" or "1k" mean to it.
    std::int64_t bytes = 1;
    // bytes is multiplied before each comparison, so K is 1024 and M is 1048576.
    for (const char letter : {'K', 'M', 'G', 'T'}) {
        bytes *= 1024;
        if (wanted.size() == 1 && wanted[0] == letter)
            return bytes;
    }
    return 0;
}

} // namespace

std::variant<std::int64_t, std::string> ParseSize(std::string_view text) {
    const std::string_view t = Trimmed(text);
    std::size_t at = 0;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9')
        ++at;
    const std::string_view whole = t.substr(0, at);
    std::string_view fraction;
    if (at < t.size() && t[at] == '.') {
        const std::size_t from = ++at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9')
            ++at;
        fraction = t.substr(from, at - from);
    }
    // One side of the point is enough: ".5MB" and "5.MB" pass, while ".", "MB" and "-1" are
    // refused here.
    if (whole.empty() && fraction.empty())
        return "not a size (a number of bytes, or a number and KB, KiB, MB, MiB, GB, GiB, or K, M, "
               "G, T)";
    // Everything after the number must be the unit, so "1.2.3" fails on ".3", while "700 MB"
    // passes.
    const std::int64_t unit = UnitBytes(Trimmed(t.substr(at)));
    if (unit == 0)
        return "the unit is none of B, KB, KiB, MB, MiB, GB, GiB, K, M, G, T";

    // whole * unit + fraction * unit / 10^digits, in whole bytes, without overflow.
    std::int64_t bytes = 0;
    for (const char c : whole) {
        // Tested before the multiplication, since signed overflow is undefined behaviour.
        if (bytes > (kMax - (c - '0')) / 10)
            return "too large";
        bytes = bytes * 10 + (c - '0');
    }
    if (bytes > kMax / unit)
        return "too large";
    bytes *= unit;
    std::int64_t numerator = 0, denominator = 1;
    for (const char c : fraction) {
        // Keeps the next denominator times unit within range. The numerator stays below the
        // denominator, so numerator * unit fits too.
        if (denominator > kMax / 10 / unit)
            return "not a whole number of bytes";
        numerator = numerator * 10 + (c - '0');
        denominator *= 10;
    }
    // "4.7GB" has numerator 7 and denominator 10: 7 * 1000000000 / 10 adds 700000000 to
    // 4000000000. "1.5B" leaves a remainder of 5 and is refused.
    if ((numerator * unit) % denominator != 0)
        return "not a whole number of bytes";
    const std::int64_t extra = numerator * unit / denominator;
    if (bytes > kMax - extra)
        return "too large";
    bytes += extra;
    if (bytes < 1)
        return "a part must hold at least 1 byte";
    return bytes;
}

} // namespace trevo::cli
