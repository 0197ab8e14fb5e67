#pragma once
// The commands of trevo-cli. Each is written in a file of its own (<name>_command.cpp) that
// owns its options and help and runs its job; kCommands gives the order in which the help
// lists them.

#include "command.h"

namespace trevo::cli {

void AddJoinCommand(CLI::App& app, CommandContext& context);
void AddListCommand(CLI::App& app, CommandContext& context);
void AddVerifyCommand(CLI::App& app, CommandContext& context);
void AddExtractCommand(CLI::App& app, CommandContext& context);
void AddSplitCommand(CLI::App& app, CommandContext& context);
void AddRejoinCommand(CLI::App& app, CommandContext& context);

inline constexpr void (*kCommands[])(CLI::App&, CommandContext&) = {
    AddJoinCommand,    AddListCommand,  AddVerifyCommand,
    AddExtractCommand, AddSplitCommand, AddRejoinCommand,
};

} // namespace trevo::cli
