/*
 * Turns the raw arguments into one Command value, choosing by the first word and testing in a
 * fixed order: the number of arguments, then the form of a count, then the paths on disk. The path
 * helpers return a reason or an empty string, so their results can be chained, and the first
 * reason found becomes a Refused. Nothing is kept between calls, and the disk tests hold only for
 * the moment of parsing.
 */
#include "app/command_line.h"

#include "formats/lof_format.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"

#include <cerrno>
#include <charconv>
#include <system_error>

namespace trevo {
namespace {

bool IsContainerPath(const std::string& path) {
    return KindOfPath(path) != ContainerKind::None;
}

// from_chars takes no leading blank or plus sign and stops at the first character it cannot use,
// so the end test is what rejects "12x"; 2147483648 fails as out of range.
std::optional<std::int32_t> ToInt32(const std::string& text) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Why path cannot be the input file of a command ("" when it can).
std::string InputFileProblem(const std::string& path) {
    if (FileExists(path))
        return {};
    // A folder exists as a path too, so it is tested before PathExists to get its own message.
    if (IsDirectory(path))
        return path + " is a folder, not a file";
    if (PathExists(path))
        return path + " is not a regular file";
    return MissingPathMessage(path);
}

// Why path cannot be the set of a command ("" when it can).
std::string SetProblem(const std::string& path) {
    // Existence goes first: a missing notes.txt is reported as missing, not as the wrong kind.
    if (std::string problem = InputFileProblem(path); !problem.empty())
        return problem;
    if (!IsContainerPath(path))
        return path + " is neither a LOFi nor a LOFx file";
    return {};
}

command::Refused Refuse(std::string reason) {
    return command::Refused{std::move(reason)};
}

} // namespace

Command ParseCommandLine(const std::vector<std::string>& arguments) {
    // A missing argument reads as empty, so arg(1) can be asked for even when only the program
    // name was passed.
    const auto arg = [&](std::size_t i) {
        return i < arguments.size() ? arguments[i] : std::string();
    };
    const std::string word = arg(1);
    if (word.empty())
        return command::None{};

    // The first test that fails gives the reason, in the order of the arguments.
    const auto firstProblem = [](std::initializer_list<std::string> problems) {
        // The tests in the list have all run by now; their order only picks which reason is
        // reported.
        for (const std::string& problem : problems)
            if (!problem.empty())
                return problem;
        return std::string();
    };
    if (word == "join") {
        command::Join join;
        // A non-empty word proves at least two arguments, so begin() + 2 never passes end(). The
        // paths are not tested here, unlike those of the other commands.
        join.Paths.assign(arguments.begin() + 2, arguments.end());
        if (join.Paths.empty())
            return Refuse("join needs the files to join: trevo join FILE...");
        return join;
    }
    if (word == "splitlof") {
        if (arguments.size() < 4)
            return Refuse("splitlof needs a set and an output folder: trevo splitlof SET FOLDER");
        if (std::string problem = firstProblem({SetProblem(arg(2)), OutputFolderProblem(arg(3))});
            !problem.empty())
            return Refuse(std::move(problem));
        return command::SplitLof{arg(2), IncludeTrailingDelimiter(arg(3))};
    }
    if (word == "splitfile") {
        if (arguments.size() < 5)
            return Refuse("splitfile needs a count, a file and an output folder: trevo "
                          "splitfile N FILE FOLDER");
        if (!IsAllDigits(arg(2)))
            return Refuse("\"" + arg(2) + "\" is not a count of parts (decimal digits only)");
        if (std::string problem =
                firstProblem({InputFileProblem(arg(3)), OutputFolderProblem(arg(4))});
            !problem.empty())
            return Refuse(std::move(problem));
        // Digits alone can still be too large: 3000000000 gives a SplitFile with Count empty and
        // CountText intact, not a Refused.
        return command::SplitFile{arg(2), ToInt32(arg(2)), arg(3),
                                  IncludeTrailingDelimiter(arg(4))};
    }
    if (word == "loadlofi") {
        if (arguments.size() < 3)
            return Refuse("loadlofi needs a set: trevo loadlofi SET");
        if (std::string problem = SetProblem(arg(2)); !problem.empty())
            return Refuse(std::move(problem));
        return command::LoadLofi{arg(2)};
    }
    return Refuse("unknown command '" + word +
                  "': the commands are join, splitlof, splitfile and loadlofi (trevo --help)");
}

std::string MissingOutputFolderMessage(const std::string& folder) {
    return "the output folder " + folder + " does not exist";
}

std::string OutputFolderProblem(const std::string& path) {
    if (IsDirectory(path))
        return {};
    if (!PathExists(path))
        return MissingOutputFolderMessage(path);
    return path + " is not a folder";
}

std::string InvalidIntegerMessage(const std::string& text) {
    return "\"" + text + "\" is an invalid integer";
}

} // namespace trevo
