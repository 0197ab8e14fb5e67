/*
 * Fills the given CLI11 app and parses nothing itself. The description, version flag and footer
 * come first, then each function in kCommands adds its own subcommand and is handed the same
 * context. A later parse must name exactly one of them.
 */
#include "command_line_app.h"

#include "commands.h"
#include "text/version.h"

#include <CLI/CLI.hpp>

#include <string>

namespace trevo::cli {

const char* const kProgramDescription =
    "Trevo from a terminal: joins files into a LOF+LOFi pair or a LOFx, lists, verifies and "
    "extracts joined sets, splits files into numbered parts and rejoins them.";

void DefineCommandLine(CLI::App& app, CommandContext& context) {
    app.description(kProgramDescription);
    app.set_version_flag("--version", std::string("trevo-cli ") + trevo::kProgramVersion,
                         "Print the version and end");
    app.require_subcommand(1);
    app.footer(std::string("Run 'trevo-cli COMMAND --help' for a command's options.\n\n") +
               kExitStatusText);
    for (const auto add : kCommands)
        add(app, context);
}

} // namespace trevo::cli
