// trevo-cli: Trevo's jobs from a terminal, with the window's own engines. This file reads
// the command line (CLI11) and hands each subcommand to commands.cpp.
#include "app/exit_status.h"
#include "commands.h"
#include "platform/program_arguments.h"
#include "terminal.h"
#include "text/version.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace trevo;
using namespace trevo::cli;

constexpr const char* kExitStatusText =
    "Exit status:\n"
    "  0    done\n"
    "  1    failed: a file could not be read or written (standard output too)\n"
    "  2    wrong command line, or the job refused to start (nothing was written)\n"
    "  4    a check failed: a damaged index, an entry or part whose MD5 differs, a short entry\n"
    "  130  interrupted by Ctrl-C or SIGTERM (unfinished outputs are removed)";

// --quiet and --progress, accepted on every subcommand.
void AddCommonOptions(CLI::App& command, CommonOptions& common) {
    command.add_flag("-q,--quiet", common.quiet, "Print only errors; no progress line");
    command.add_flag("--progress", common.progress,
                     "Show the progress line also when standard error is not a terminal");
}

CLI::App* AddCommand(CLI::App& app, const char* name, const char* description,
                     CommonOptions& common) {
    CLI::App* command = app.add_subcommand(name, description);
    AddCommonOptions(*command, common);
    command->footer(kExitStatusText);
    return command;
}

// What was printed on standard output must have been written whole, as coreutils checks: a
// listing cut short by a full disk or /dev/full is no success. Answers the status to end with.
int CloseStandardOutput(int status) {
    if (std::ferror(stdout) == 0 && std::fflush(stdout) == 0 && std::fclose(stdout) == 0)
        return status;
    const int error = errno;
    std::fprintf(stderr, "trevo-cli: write error on standard output: %s\n", std::strerror(error));
    return status == kExitDone ? kExitFailed : status;
}

// Reads the command line and runs the command; answers the exit status.
int Run(int systemArgc, char** systemArgv) {
    InstallInterruptHandlers();
    // UTF-8 arguments (read as UTF-16 on Windows), whatever the system's code page.
    std::vector<std::string> arguments = trevo::ProgramArguments(systemArgc, systemArgv);
    std::vector<char*> argvArray = trevo::ArgvOf(arguments);
    const int argc = static_cast<int>(arguments.size());
    char** argv = argvArray.data();

    CLI::App app{"Trevo from a terminal: joins files into a LOF+LOFi pair or a LOFx, lists, "
                 "verifies and extracts joined sets, splits files into numbered parts and "
                 "rejoins them.",
                 "trevo-cli"};
    app.set_version_flag("--version", std::string("trevo-cli ") + trevo::kProgramVersion,
                         "Print the version and end");
    app.require_subcommand(1);
    app.footer(std::string("Run 'trevo-cli COMMAND --help' for a command's options.\n\n") +
               kExitStatusText);

    CommonOptions common;
    int status = kExitDone;

    JoinOptions join;
    CLI::App* joinCommand =
        AddCommand(app, "join",
                   "Join files, in the order given, into FIRST.lof + FIRST.lofi (or FIRST.lofx), "
                   "named after the first file",
                   common);
    joinCommand
        ->add_option("FILE", join.files,
                     "Files to join; '-' reads a list (one path a line) from standard input, "
                     "@LISTFILE from a file")
        ->required();
    joinCommand->add_option("-o,--output", join.output,
                            "Name of the outputs instead of the first file's (NAME.lof + "
                            "NAME.lofi, or NAME.lofx); a folder puts them there");
    joinCommand->add_flag("--lofx", join.lofx, "Make one self-contained .lofx");
    joinCommand->add_flag("--no-hash", join.noHash, "Store no MD5 for the files (faster)");
    joinCommand->add_flag("--log", join.log, "Write the log NAME.lof.log");
    joinCommand->callback([&] { status = RunJoin(join, common); });

    ListOptions list;
    CLI::App* listCommand =
        AddCommand(app, "list",
                   "List the entries of a .lofi or .lofx: number, size, stored MD5, name", common);
    listCommand->add_option("SET", list.set, "The .lofi or .lofx")->required();
    listCommand->add_flag("--json", list.json,
                          "A JSON array of {number, name, size, md5} (md5 null when none is "
                          "stored; name_hex added for a name that is not UTF-8)");
    listCommand->callback([&] { status = RunList(list, common); });

    VerifyOptions verify;
    CLI::App* verifyCommand =
        AddCommand(app, "verify",
                   "Check every entry's bytes inside the LOF or LOFx against its stored MD5 "
                   "(nothing is written); prints 'name: OK', 'name: FAILED' or 'name: SHORT'",
                   common);
    verifyCommand->add_option("SET", verify.set, "The .lofi or .lofx")->required();
    verifyCommand->callback([&] { status = RunVerify(verify, common); });

    ExtractOptions extract;
    CLI::App* extractCommand = AddCommand(
        app, "extract",
        "Write the entries of a set as [k]name into a folder and check each against its MD5",
        common);
    extractCommand->add_option("SET", extract.set, "The .lofi or .lofx")->required();
    extractCommand->add_option("-C,--directory", extract.folder,
                               "Folder to write into (default: the set's folder)");
    extractCommand->add_flag("--no-check", extract.noCheck,
                             "Do not check the written files against their MD5");
    extractCommand->add_flag("--original-names", extract.originalNames,
                             "Write the stored names without [k]; refuses a name that is "
                             "taken in the folder or by an earlier entry");
    extractCommand->add_flag("--log", extract.log, "Write Extraction.log into the folder");
    extractCommand->add_flag("-v,--verbose", extract.verbose,
                             "Print the report line by line, as the window shows it (by "
                             "default one summary line)");
    extractCommand->callback([&] { status = RunExtract(extract, common); });

    SplitOptions split;
    CLI::App* splitCommand = AddCommand(
        app, "split",
        "Cut a file into numbered raw parts FILE.001, FILE.002, ... (at most 99999 parts)", common);
    splitCommand->add_option("FILE", split.file, "The file to split")->required();
    CLI::Option* parts = splitCommand->add_option("-n,--parts", split.parts,
                                                  "Into N parts of equal size (the last shorter)");
    CLI::Option* size = splitCommand->add_option(
        "-b,--bytes", split.size,
        "Parts of SIZE: bytes, or a number with the window's units KB MB GB (1000s) or KiB MiB "
        "GiB (1024s), or with split's K M G T (1024s): 4GiB, 700MB, 4.7GB, 100M, 1k");
    CLI::Option* fat32 =
        splitCommand->add_flag("--fat32", split.fat32, "Parts of 4 GiB - 1 byte (FAT32's limit)");
    CLI::Option* dvd =
        splitCommand->add_flag("--dvd", split.dvd, "Parts of 4.7 GB (4700000000 bytes)");
    CLI::Option* cd = splitCommand->add_flag("--cd", split.cd, "Parts of 700 MiB");
    const std::vector<CLI::Option*> ways{parts, size, fat32, dvd, cd};
    for (CLI::Option* a : ways)
        for (CLI::Option* b : ways)
            if (a != b)
                a->excludes(b);
    splitCommand->add_option("-C,--directory", split.folder,
                             "Folder for the parts (default: the file's folder)");
    splitCommand->add_flag("--log", split.log, "Write Split.log into the folder");
    CLI::Option* manifest = splitCommand->add_flag(
        "--manifest", split.manifest,
        "Write FILE.md5 (md5sum's format) listing every part and the whole file, computed "
        "while the parts are written (the default)");
    CLI::Option* noManifest =
        splitCommand->add_flag("--no-manifest", split.noManifest, "Do not write FILE.md5");
    manifest->excludes(noManifest);
    noManifest->excludes(manifest);
    splitCommand->add_flag("--scripts", split.scripts,
                           "Write FILE.join.sh and FILE.join.bat that rebuild and check the "
                           "file without Trevo (they check against FILE.md5)");
    splitCommand->callback([&] {
        split.partsGiven = parts->count() > 0;
        status = RunSplit(split, common);
    });

    RejoinOptions rejoin;
    bool keep = false;
    CLI::App* rejoinCommand = AddCommand(
        app, "rejoin",
        "Rebuild FILE from FILE.001, FILE.002, ...; checks against FILE.md5 when it is there",
        common);
    rejoinCommand->add_option("FIRST_PART", rejoin.firstPart, "The first part, FILE.001")
        ->required();
    rejoinCommand->add_option("-o,--output", rejoin.output,
                              "The file to write (default: FILE beside the parts); a folder "
                              "puts FILE there");
    CLI::Option* keepFlag = rejoinCommand->add_flag("--keep", keep, "Keep the parts (the default)");
    CLI::Option* deleteFlag = rejoinCommand->add_flag(
        "--delete-parts", rejoin.deleteParts,
        "Remove the parts once the rebuilt file has passed its check against FILE.md5 "
        "(refused without FILE.md5)");
    keepFlag->excludes(deleteFlag);
    deleteFlag->excludes(keepFlag);
    rejoinCommand->callback([&] { status = RunRejoin(rejoin, common); });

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
        WriteText(stderr, std::string("trevo-cli: ") + e.what() +
                              "\nRun 'trevo-cli --help' or 'trevo-cli COMMAND --help' "
                              "for the commands and their options.\n");
        return kExitUsage;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    return CloseStandardOutput(Run(argc, argv));
}
