#pragma once
// The program's command line: the four command words and what each hands to the window.
// Parsing makes the tests that decide whether the window closes at once (files and folders
// that must exist, a count made of digits); the window then fills its fields and presses
// the job's button as a user would.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace trevo {

namespace command {

// No command word: the window opens normally.
struct None {};
// "join" PATH...: the join list holds exactly these paths, in this order.
struct Join {
    std::vector<std::string> Paths;
};
// "splitlof" SET FOLDER: extract the LOFi/LOFx SET into FOLDER.
struct SplitLof {
    std::string Container;
    std::string OutputFolder; // with a trailing delimiter
};
// "splitfile" N FILE FOLDER: cut FILE into N equal parts in FOLDER.
struct SplitFile {
    std::string CountText;             // N as given
    std::optional<std::int32_t> Count; // nothing when N does not fit a 32-bit count
    std::string File;
    std::string OutputFolder; // with a trailing delimiter
};
// "loadlofi" SET: show SET's extraction info in the window.
struct LoadLofi {
    std::string Container;
};
// Anything else, or a command whose tests fail: the window closes at once, and the reason
// goes to standard error for the script that ran it.
struct Refused {
    std::string Reason;
};

} // namespace command

using Command = std::variant<command::None, command::Join, command::SplitLof, command::SplitFile,
                             command::LoadLofi, command::Refused>;

// Parses the program's arguments exactly as received (argument 0 is the program itself and
// is not used). The command word is compared exactly, case included. Arguments after those
// a form names are ignored. The paths are kept byte for byte.
Command ParseCommandLine(const std::vector<std::string>& arguments);

// The message for a count that does not fit a 32-bit integer: "\"N\" is an invalid integer".
std::string InvalidIntegerMessage(const std::string& text);

// The one message of both programs for an output folder that does not exist (as given).
std::string MissingOutputFolderMessage(const std::string& folder);

// Why path cannot be an output folder ("" when it is one): it does not exist, or it is
// something else than a folder.
std::string OutputFolderProblem(const std::string& path);

} // namespace trevo
