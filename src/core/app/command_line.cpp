/*
 * Turns the argument list into one Command value, choosing the form by the first word and testing
 * its paths and count before filling it in. A failed test yields Refused, never an exception or a
 * half-filled form.
 */
#include "app/command_line.h"

#include "formats/lof_format.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"

#include <charconv>

namespace trevo {
namespace {

bool IsContainerPath(const std::string& path) {
    return KindOfPath(path) != ContainerKind::None;
}

std::optional<std::int32_t> ToInt32(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects trailing characters: "12x" parses as 12 but stops early. Overflow, as
    // in "3000000000", sets error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

Command ParseCommandLine(const std::vector<std::string>& arguments) {
    const auto arg = [&](std::size_t i) {
        // A missing argument reads as empty text, so the forms below need no length checks of
        // their own.
        return i < arguments.size() ? arguments[i] : std::string();
    };
    const std::string word = arg(1);
    if (word.empty())
        return command::None{};

    if (word == "join") {
        command::Join join;
        // A non-empty word proves that there are at least two arguments, so begin() + 2 is in
        // range.
        join.Paths.assign(arguments.begin() + 2, arguments.end());
        if (join.Paths.empty())
            return command::Refused{};
        return join;
    }
    if (word == "splitlof") {
        if (!FileExists(arg(2)) || !IsContainerPath(arg(2)) || !IsDirectory(arg(3)))
            return command::Refused{};
        return command::SplitLof{arg(2), IncludeTrailingDelimiter(arg(3))};
    }
    if (word == "splitfile") {
        if (!IsAllDigits(arg(2)) || !FileExists(arg(3)) || !IsDirectory(arg(4)))
            return command::Refused{};
        // A count of digits too large for 32 bits is still accepted, with an empty number beside
        // its text.
        return command::SplitFile{arg(2), ToInt32(arg(2)), arg(3),
                                  IncludeTrailingDelimiter(arg(4))};
    }
    if (word == "loadlofi") {
        if (!FileExists(arg(2)) || !IsContainerPath(arg(2)))
            return command::Refused{};
        return command::LoadLofi{arg(2)};
    }
    return command::Refused{};
}

std::string InvalidIntegerMessage(const std::string& text) {
    return "\"" + text + "\" is an invalid integer";
}

} // namespace trevo
