// trevo-cli: Trevo's jobs from a terminal, with the window's own engines. This file reads
// the command line (CLI11) with the commands that kCommands lists, each from its own file.
#include "app/exit_status.h"
#include "command_line_app.h"
#include "platform/program_arguments.h"
#include "shown_text.h"
#include "terminal.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace trevo;
using namespace trevo::cli;

// What was printed on standard output must have been written whole, as coreutils checks: a
// listing cut short by a full disk or /dev/full is no success. Answers the status to end with.
int CloseStandardOutput(int status) {
    if (std::ferror(stdout) == 0 && std::fflush(stdout) == 0 && std::fclose(stdout) == 0)
        return status;
    const int error = errno;
    std::fprintf(stderr, "trevo-cli: write error on standard output: %s\n", std::strerror(error));
    return status == kExitDone ? kExitFailed : status;
}

// A command line that failed to parse because a file's name begins with "-" ("-x.lofx" is
// read as options): the line that says how to give such a name, or "".
std::string DashNameHint(const CLI::App& app, const std::vector<std::string>& arguments) {
    if (arguments.size() < 3)
        return {};
    const CLI::App* command = nullptr;
    for (const CLI::App* c : app.get_subcommands({}))
        if (c->check_name(arguments[1]))
            command = c;
    if (command == nullptr)
        return {};
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--")
            break;
        if (a.size() < 2 || a[0] != '-')
            continue;
        const bool looksLikeName = a[1] != '-' || a.find_first_of("./") != std::string::npos;
        if (looksLikeName && command->get_option_no_throw(a.substr(0, a.find('='))) == nullptr)
            return "trevo-cli: '" + ShownText(a) +
                   "' was read as options; give a file whose name begins with '-' after "
                   "'--' (trevo-cli " +
                   arguments[1] + " -- " + ShownText(a) + ") or as ./" + ShownText(a) + "\n";
    }
    return {};
}

// Reads the command line and runs the command; answers the exit status.
int Run(int systemArgc, char** systemArgv) {
    InstallInterruptHandlers();
    // UTF-8 arguments (read as UTF-16 on Windows), whatever the system's code page.
    std::vector<std::string> arguments = trevo::ProgramArguments(systemArgc, systemArgv);
    std::vector<char*> argvArray = trevo::ArgvOf(arguments);
    const int argc = static_cast<int>(arguments.size());
    char** argv = argvArray.data();

    CLI::App app{"", "trevo-cli"};
    CommandContext context;
    DefineCommandLine(app, context);

    // A word that names no command says so, rather than that a command is missing.
    const auto isCommand = [&app](const std::string& word) {
        for (const CLI::App* command : app.get_subcommands({}))
            if (command->check_name(word))
                return true;
        return false;
    };
    if (argc > 1 && argv[1][0] != '-' && !isCommand(argv[1])) {
        WriteText(stderr, std::string("trevo-cli: unknown command '") + argv[1] +
                              "'\nRun 'trevo-cli --help' for the commands.\n");
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        WriteText(stderr, std::string("trevo-cli: ") + e.what() + "\n" +
                              DashNameHint(app, arguments) +
                              "Run 'trevo-cli --help' or 'trevo-cli COMMAND --help' "
                              "for the commands and their options.\n");
        return kExitUsage;
    }
    return context.status;
}

} // namespace

int main(int argc, char** argv) {
    return CloseStandardOutput(Run(argc, argv));
}
