/*
 * Keeps the fixed table of names and English defaults beside one process-wide vector of current
 * values, both indexed by the number of an Rs. The vector fills itself from the table on first
 * use, so no start-up call is needed. SetTr and ResetTexts overwrite its elements, and Tr and the
 * FormatTr overloads read them. FindResourceString goes from a name back to the index.
 */
#include "text/texts.h"

#include <iterator>
#include <vector>

namespace trevo {
namespace {

// The row number is the Rs value: row 0 is unit1formcaption. Since #id turns the whole identifier
// into text, unit1english gets the name "unit1.unit1english", with the prefix twice.
constexpr ResourceString kStrings[] = {
#define TREVO_RS_ENTRY(id, english) {"unit1." #id, english},
    TREVO_RESOURCE_STRINGS(TREVO_RS_ENTRY)
#undef TREVO_RS_ENTRY
};
// Catches a row or an enumerator added by hand outside the shared list, which would let an Rs
// index past the table or pick another string's text.
static_assert(std::size(kStrings) == static_cast<std::size_t>(Rs::Count));

// The vector is never resized after it is built, so a reference returned by Tr keeps naming the
// same element; its text changes with SetTr or ResetTexts.
std::vector<std::string>& CurrentValues() {
    static std::vector<std::string> values = [] {
        std::vector<std::string> v;
        v.reserve(std::size(kStrings));
        for (const auto& s : kStrings)
            v.emplace_back(s.english);
        return v;
    }();
    return values;
}

std::string FillPlaceholders(std::string_view format, std::span<const std::string_view> args) {
    std::string out;
    out.reserve(format.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Only the exact pair "%s" is a placeholder; any other '%', also one at the end, is
        // copied. "%%" is no escape: "50%%s" with "x" gives "50%x". Inserted arguments are not
        // scanned again, so a file name containing "%s" stays intact.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // With no argument left the placeholder vanishes from the result; arguments left over
            // are ignored.
            if (next < args.size())
                out += args[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace

std::span<const ResourceString> ResourceStrings() {
    return kStrings;
}

const std::string& Tr(Rs id) {
    return CurrentValues()[static_cast<std::size_t>(id)];
}

void SetTr(Rs id, std::string value) {
    CurrentValues()[static_cast<std::size_t>(id)] = std::move(value);
}

void ResetTexts() {
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        CurrentValues()[i] = kStrings[i].english;
}

Rs FindResourceString(std::string_view name) {
    // The comparison is exact, upper and lower case included, and an empty name matches no row.
    for (std::size_t i = 0; i < std::size(kStrings); ++i)
        if (name == kStrings[i].name)
            return static_cast<Rs>(i);
    // Count equals the number of rows, one past the last index, so a caller must test for it
    // before passing the result to Tr or SetTr.
    return Rs::Count;
}

std::string FormatTr(Rs id, std::string_view first) {
    const std::string_view args[] = {first};
    return FillPlaceholders(Tr(id), args);
}

std::string FormatTr(Rs id, std::string_view first, std::string_view second) {
    const std::string_view args[] = {first, second};
    return FillPlaceholders(Tr(id), args);
}

std::string FormatTr(Rs id, std::string_view first, std::string_view second,
                     std::string_view third) {
    const std::string_view args[] = {first, second, third};
    return FillPlaceholders(Tr(id), args);
}

} // namespace trevo
