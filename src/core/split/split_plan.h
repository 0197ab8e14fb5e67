#pragma once
// Planning a plain split: the size units, ceiling division, and the analysis that bounds
// the File page's two spin edits and fills its two preview labels. Everything here is
// pure arithmetic on the file size, so the window only applies the results.

#include "app/job.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trevo {

// a div b, plus 1 when a mod b is not 0. For a >= 0 and b > 0.
constexpr std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return a / b + (a % b != 0 ? 1 : 0);
}

struct SizeUnit {
    std::string_view Text;
    std::int64_t Bytes;
};

// The items of the size unit list, in list order.
inline constexpr std::array<SizeUnit, 6> SizeUnits{{
    {"KB", 1000},
    {"KiB", 1024},
    {"MB", 1000000},
    {"MiB", 1048576},
    {"GB", 1000000000},
    {"GiB", 1073741824},
}};

// The list item selected when the window starts ("MB").
inline constexpr int kDefaultSizeUnitIndex = 2;

// Bounds of the two spin edits: no choice may give more than kMaxSplitParts parts.
inline constexpr std::int32_t kMinSplitParts = 2;
inline constexpr std::int32_t kMaxSplitParts = 999;
inline constexpr std::int32_t kMinSplitSizeValue = 1;
inline constexpr std::int32_t kMaxSplitSizeValue = 999999999;

// What the spin edits and the unit list hold when the analysis runs.
struct SplitControlValues {
    std::int32_t Parts = kMinSplitParts;         // SpinEditParts
    int UnitIndex = kDefaultSizeUnitIndex;       // ComboBoxSizeType, 0 to 5
    std::int32_t SizeValue = kMinSplitSizeValue; // SpinEditSize
};

// The outcome of one analysis. A refused analysis (a missing or empty file, whose size
// cannot be used, or a one-byte file, which is too small) carries the message to show, and
// for the one-byte file the status text too. Otherwise every field is to be applied: the
// bounds first, then the values, then the labels.
struct SplitAnalysis {
    std::optional<Refusal> Refused;
    std::int64_t Size = -1;

    bool SetStatus = false;
    std::string StatusText; // "Size of <name> : <size> bytes"

    std::int32_t PartsMin = kMinSplitParts;
    std::int32_t PartsMax = kMaxSplitParts;
    std::int32_t Parts = kMinSplitParts; // SpinEditParts after bounding
    std::string InfoMB;                  // LabelInfoMB

    std::int32_t SizeMin = kMinSplitSizeValue;
    std::int32_t SizeMax = kMaxSplitSizeValue;
    std::int32_t SizeValue = kMinSplitSizeValue; // SpinEditSize after bounding
    std::int64_t PartsToGenerate = 0;
    std::string InfoParts; // LabelInfoParts

    bool Failed() const { return Refused.has_value(); }
};

// size / (parts * 1000000) with exactly three decimals, halves rounded up, at least one
// digit before the separator and no grouping.
std::string FormatMegabytes(std::int64_t size, std::int32_t parts,
                            std::string_view decimalSeparator);

// The analysis of a file of the given size (-1 when missing); fileName is the name shown in
// the status text. The unit index must lie in 0 to 5 (std::out_of_range otherwise).
SplitAnalysis AnalyseSplitSize(std::int64_t size, std::string_view fileName,
                               const SplitControlValues& controls,
                               std::string_view decimalSeparator);

// The same for the file at path, measured now, so that a file that grew since it was
// loaded is analysed with its new size.
SplitAnalysis AnalyseSplitFile(const std::string& path, const SplitControlValues& controls,
                               std::string_view decimalSeparator);

} // namespace trevo
