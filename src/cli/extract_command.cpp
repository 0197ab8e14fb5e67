// trevo-cli extract: a set's entries written into a folder and checked.
#include "command.h"
#include "commands.h"
#include "console.h"
#include "extract/extract_engine.h"
#include "terminal_progress.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trevo::cli {
namespace {

struct ExtractOptions {
    std::string set;
    std::string folder; // -C
    bool noCheck = false;
    bool originalNames = false;
    bool log = false;
    bool verbose = false; // -v: every line of the window's report
};

// The window's report from a terminal: warnings (damage, names that had to change, short or
// unwritten targets) on standard error, the other lines only with -v, and the entries counted
// for one summary line.
class ConsoleReport final : public ExtractReport {
  public:
    ConsoleReport(Console& console, bool verbose) : console_(console), verbose_(verbose) {}
    void ClearInfo() override {}
    void AddInfoLine(const std::string& line) override {
        if (verbose_)
            console_.Info(line);
    }
    void AddWarning(const std::string& line) override { console_.Error(line); }
    void EntryWritten(std::size_t) override { ++written; }
    void EntryChecked(std::size_t, EntryCheck check) override { ++checks[static_cast<int>(check)]; }
    void IndexRead(const std::vector<TFileIndex>& entries) override {
        if (panel)
            ShowEntries(*panel, entries);
    }

    std::size_t written = 0;
    std::size_t checks[3] = {0, 0, 0}; // Correct, Wrong, NoHash
    TerminalPanel* panel = nullptr;    // the job's progress line, which names the entries

  private:
    Console& console_;
    bool verbose_;
};

int Extract(Console& console, const ExtractOptions& o, const CommonOptions& common) {
    CheckSetKind(o.set);
    ExtractRequest request;
    request.Path = o.set;
    request.OutputFolder = OutputFolder(o.folder, o.set);
    request.WriteLog = o.log;
    request.CheckHashes = !o.noCheck;
    request.OriginalNames = o.originalNames;
    ConsoleReport report(console, o.verbose);
    return RunJob(
        console, common, JobSlot::Split, [&](TerminalPanel& panel) { report.panel = &panel; },
        [&](TerminalJob& job) { return ExtractLOFix(request, job.slot, report); },
        [&](const JobResult&) {
            const std::size_t n = report.written;
            std::string line = "Extracted " + std::to_string(n) + " file" + (n == 1 ? "" : "s") +
                               " into " + Shown(request.OutputFolder);
            if (o.noCheck) {
                line += " (not checked).";
            } else {
                line += ": " + std::to_string(report.checks[0]) + " OK, " +
                        std::to_string(report.checks[1]) + " FAILED, " +
                        std::to_string(report.checks[2]) + " without a stored hash.";
            }
            console.Info(line);
            // The failed checks, if any, are said on standard error by the job's frame.
            return kExitDone;
        });
}

} // namespace

void AddExtractCommand(CLI::App& app, CommandContext& context) {
    const auto o = std::make_shared<ExtractOptions>();
    CLI::App* command = AddCommand(
        app, "extract",
        "Write the entries of a set as [k]name into a folder and check each against its MD5",
        context.common);
    AddNoSyncFlag(*command, context.common);
    command->add_option("SET", o->set, "The .lofi or .lofx")->required();
    command
        ->add_option("-C,--directory", o->folder,
                     "Folder to write into (default: the set's folder)")
        ->type_name("FOLDER");
    command->add_flag("--no-check", o->noCheck, "Do not check the written files against their MD5");
    command->add_flag("--original-names", o->originalNames,
                      "Write the stored names without [k]; refuses a name that is "
                      "taken in the folder or by an earlier entry");
    command->add_flag("--log", o->log, "Write Extraction.log into the folder");
    command->add_flag("-v,--verbose", o->verbose,
                      "Print the report line by line, as the window shows it (by "
                      "default one summary line)");
    RunWhenChosen(*command, context,
                  [o, &context](Console& console) { return Extract(console, *o, context.common); });
}

} // namespace trevo::cli
