#include "split/split_plan.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "text/texts.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace trevo {

std::string FormatMegabytes(std::int64_t size, std::int32_t parts,
                            std::string_view decimalSeparator) {
    // Counted in thousandths of a megabyte with integers: size / (parts * 1000). Binary
    // floating point cannot hold values such as 0.0005 exactly and would round some halves
    // down; the integer quotient rounds every half up, as the decimal text promises.
    const std::int64_t divisor = static_cast<std::int64_t>(parts) * 1000;
    std::int64_t thousandths = size / divisor;
    if ((size % divisor) * 2 >= divisor)
        ++thousandths;
    const std::string fraction = std::to_string(thousandths % 1000);
    return std::to_string(thousandths / 1000) + std::string(decimalSeparator) +
           std::string(3 - fraction.size(), '0') + fraction;
}

SplitAnalysis AnalyseSplitSize(std::int64_t size, std::string_view fileName,
                               const SplitControlValues& controls,
                               std::string_view decimalSeparator) {
    const std::int64_t unit = SizeUnits.at(static_cast<std::size_t>(controls.UnitIndex)).Bytes;

    SplitAnalysis a;
    a.Size = size;
    a.Parts = controls.Parts;
    a.SizeValue = controls.SizeValue;
    if (size <= 0) {
        a.Refused = Refusal{Tr(Rs::could_not_calculate_the_filesize)};
        return a;
    }

    a.SetStatus = true;
    a.StatusText = FormatTr(Rs::size_of_s_s_bytes, fileName, std::to_string(size));
    if (size < 2) {
        a.Refused = Refusal{Tr(Rs::file_too_small_to_be_splitted)};
        return a;
    }

    a.PartsMin = kMinSplitParts;
    a.PartsMax = size < kMaxSplitParts ? static_cast<std::int32_t>(size) : kMaxSplitParts;
    a.Parts = std::clamp(controls.Parts, a.PartsMin, a.PartsMax);
    a.InfoMB =
        FormatTr(Rs::equal_parts_of_s_mb_each, FormatMegabytes(size, a.Parts, decimalSeparator));

    // The smallest part size that gives at most 999 parts, in whole units. Only a file of
    // about an exabyte would need a minimum above the spin edit's maximum; the minimum then
    // stays at that maximum.
    const std::int64_t minimumBytes = CeilDiv(size, kMaxSplitParts);
    a.SizeMin = static_cast<std::int32_t>(
        std::min<std::int64_t>(CeilDiv(minimumBytes, unit), kMaxSplitSizeValue));
    a.SizeMax = kMaxSplitSizeValue;
    // A value below the new minimum rises to it; a value above it stays where it is.
    a.SizeValue = std::clamp(controls.SizeValue, a.SizeMin, a.SizeMax);
    a.PartsToGenerate = CeilDiv(size, unit * a.SizeValue);
    a.InfoParts = FormatTr(Rs::s_parts_to_generate, std::to_string(a.PartsToGenerate));
    return a;
}

SplitAnalysis AnalyseSplitFile(const std::string& path, const SplitControlValues& controls,
                               std::string_view decimalSeparator) {
    return AnalyseSplitSize(FileSizeOf(path), ExtractFileName(path), controls, decimalSeparator);
}

} // namespace trevo
