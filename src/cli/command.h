#pragma once
// What every trevo-cli command shares. Each command lives in a file of its own
// (<name>_command.cpp) that owns its options: its Add...Command adds the subcommand, its
// options and help to the command line, and its callback runs the job and sets the exit
// status. main.cpp lists the commands in kCommands and parses.

#include "app/exit_status.h"
#include "app/job.h"
#include "app/job_control.h"
#include "formats/lof_format.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace trevo::cli {

class Console;
class TerminalPanel;
struct TerminalJob;

struct CommonOptions {
    bool quiet = false;    // only errors are printed
    bool progress = false; // a progress line also when standard error is not a terminal
    bool noSync = false;   // outputs are not waited for until they reach the disk
};

// What the parse leaves behind: the options every command accepts and the status to end with.
struct CommandContext {
    CommonOptions common;
    int status = kExitDone;
};

// The exit statuses, shown under every command's help.
extern const std::string kExitStatusText;

// A command line that asks for something impossible; the message goes to standard error
// and the program ends with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Adds a subcommand with --quiet, --progress and the exit statuses under its help.
CLI::App* AddCommand(CLI::App& app, const char* name, const char* description,
                     CommonOptions& common);

// Adds --no-sync to a command that writes files.
void AddNoSyncFlag(CLI::App& command, CommonOptions& common);

// Makes body what the command does when the command line names it: it runs with a console
// of the common options, and what it answers, or raises, becomes the exit status (a
// UsageError or an invalid argument 2, any other error 1).
void RunWhenChosen(CLI::App& command, CommandContext& context, std::function<int(Console&)> body);

// What every job command shares: the slot and its line, the outcome as an exit status.
// setUp gives the panel its item names and byte total; run starts the job; finished tells
// what a finished job did.
int RunJob(Console& console, const CommonOptions& common, JobSlot slot,
           const std::function<void(TerminalPanel&)>& setUp,
           const std::function<JobResult(TerminalJob&)>& run,
           const std::function<int(const JobResult&)>& finished);

// A path as a terminal shows it.
std::string Shown(const std::string& path);

// A folder as given on the command line, with a trailing delimiter of the kind it already
// uses: on Windows "C:/out" becomes "C:/out/", so that every path and message built on it
// shows the folder as the user wrote it.
std::string FolderAsGiven(const std::string& given);

// A folder given with -C: it must exist; with a trailing delimiter for the engines. Without
// one, the folder of input.
std::string OutputFolder(const std::string& given, const std::string& input);

// The folder that an output named with -o goes into must exist: a name that ends in a
// delimiter is that folder, any other the folder part of it. Every command refuses a
// missing one with the same message (a UsageError).
void CheckOutputNameFolder(const std::string& output);

// A set's path of neither kind, said as such (the engines refuse it without a word).
void CheckSetKind(const std::string& set);

// Gives the progress line (when one is shown) the names and sizes of a set's entries, as
// the job read them; they must stay as they are while the job runs.
void ShowEntries(TerminalPanel& panel, const std::vector<TFileIndex>& entries);

} // namespace trevo::cli
