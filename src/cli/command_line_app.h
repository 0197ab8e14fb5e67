#pragma once
// trevo-cli's whole command line in one place: the program's description, --version, the
// commands of kCommands with their options and the exit statuses. The program parses with
// it; the build makes the manual page and the shell completion from the same tables, so
// that the three never disagree.

#include "command.h"

namespace trevo::cli {

// Adds every command and option to app (named "trevo-cli"); what the parse finds goes into
// context.
void DefineCommandLine(CLI::App& app, CommandContext& context);

// The program's one-line description, as --help and the manual page give it.
extern const char* const kProgramDescription;

} // namespace trevo::cli
