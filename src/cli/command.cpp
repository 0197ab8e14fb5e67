/*
 * Turns a chosen subcommand into one run of its body and one exit status. RunWhenChosen installs
 * the callback, and RunCommand then applies the sync choice, makes the console and maps exceptions
 * to statuses. A body can hand its job to RunJob, which ties a progress panel to that console and
 * turns the job's outcome into a status. The path checks throw UsageError, so they belong in the
 * body before RunJob: thrown inside setUp or run, RunJob would catch it as an ordinary failure and
 * the usage status would be lost.
 */
#include "command.h"

#include "app/command_line.h"
#include "console.h"
#include "extract/extract_engine.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "shown_text.h"
#include "terminal.h"
#include "terminal_progress.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>

namespace trevo::cli {
namespace {

// Quiet wins over --progress, and on a terminal --progress changes nothing.
ProgressStyle StyleFor(const CommonOptions& common) {
    if (common.quiet)
        return ProgressStyle::Off;
    if (StandardErrorIsTerminal())
        return ProgressStyle::Terminal;
    return common.progress ? ProgressStyle::Lines : ProgressStyle::Off;
}

} // namespace

const std::string kExitStatusText = ExitStatusHelp(true);

CLI::App* AddCommand(CLI::App& app, const char* name, const char* description,
                     CommonOptions& common) {
    CLI::App* command = app.add_subcommand(name, description);
    command->add_flag("-q,--quiet", common.quiet, "Print only errors; no progress line");
    command->add_flag("--progress", common.progress,
                      "Show the progress line also when standard error is not a terminal");
    command->footer(kExitStatusText);
    return command;
}

void AddNoSyncFlag(CLI::App& command, CommonOptions& common) {
    command.add_flag("--no-sync", common.noSync,
                     "Do not wait for the outputs to reach the disk (scratch work on a RAM "
                     "disk; a power cut may then lose them)");
}

namespace {

int RunCommand(const CommonOptions& common, const std::function<int(Console&)>& body) {
    SetSyncOutputs(!common.noSync);
    Console console(common.quiet);
    // A commit journal that the recovery leaves alone is told among the other messages.
    SetCommitWarningHook([&console](const std::string& line) { console.Error(ShownText(line)); });
    // Declared after console, so it is destroyed first: the hook holds a reference to console and
    // must be gone before console is.
    struct HookReset {
        ~HookReset() { SetCommitWarningHook({}); }
    } hookReset;
    try {
        // A job that was done before an interrupt reached it is done: its status stands.
        return body(console);
    } catch (const UsageError& error) {
        // Printed as it is, because the path checks below already pass their text through Shown.
        // This handler has to stand before the one for std::exception, which would also match a
        // UsageError.
        console.Error(error.what());
        return kExitUsage;
    } catch (const std::invalid_argument& error) {
        console.Error(error.what());
        return kExitUsage;
    } catch (const std::exception& error) {
        console.Error(ShownText(error.what()));
        return kExitFailed;
    }
}

} // namespace

void RunWhenChosen(CLI::App& command, CommandContext& context, std::function<int(Console&)> body) {
    // The callback keeps a reference to context, so context must outlive the parse; body is moved
    // in and lives with the callback.
    command.callback(
        [&context, body = std::move(body)] { context.status = RunCommand(context.common, body); });
}

int RunJob(Console& console, const CommonOptions& common, JobSlot slot,
           const std::function<void(TerminalPanel&)>& setUp,
           const std::function<JobResult(TerminalJob&)>& run,
           const std::function<int(const JobResult&)>& finished) {
    TerminalJob job(slot, StyleFor(common));
    // The console outlives job, so both the error path and the normal path detach the panel before
    // returning.
    console.ShowsProgressOf(&job.panel);
    JobResult result;
    try {
        // An empty setUp is allowed; calling an empty std::function would throw.
        if (setUp)
            setUp(job.panel);
        result = run(job);
    } catch (const std::exception& error) {
        console.Error(ShownText(error.what()));
        console.ShowsProgressOf(nullptr);
        // An error raised after a signal arrived counts as the interruption, not as a failure of
        // its own.
        return InterruptSignal() != 0 ? kExitInterrupted : kExitFailed;
    }
    if (result.Outcome != JobOutcome::Refused)
        job.panel.Finish(result.Outcome == JobOutcome::Finished);
    job.panel.Clear();
    console.ShowsProgressOf(nullptr);
    switch (result.Outcome) {
    case JobOutcome::Refused:
        console.Error(result.RefusalMessage.empty() ? "the job refused to start"
                                                    : ShownText(result.RefusalMessage));
        return ExitStatusFor(result);
    case JobOutcome::Aborted:
        // Only a signal aborts a job here.
        console.Error("interrupted: the job was aborted and its unfinished outputs removed");
        return kExitInterrupted;
    case JobOutcome::Finished:
        break;
    }
    // finished runs even when a check failed, so its report still appears, but a non-empty
    // FailedCheck then replaces its status.
    const int status = finished ? finished(result) : kExitDone;
    if (!result.FailedCheck.empty()) {
        console.Error(ShownText(result.FailedCheck));
        return ExitStatusFor(result);
    }
    return status;
}

std::string Shown(const std::string& path) {
    return ShownText(path);
}

std::string FolderAsGiven(const std::string& given) {
    // "/tmp/out" becomes "/tmp/out/"; an empty name, a plain "out" or one containing a backslash
    // is left to IncludeTrailingDelimiter.
    if (!given.empty() && !IsPathDelimiter(given.back()) && given.find('/') != std::string::npos &&
        given.find('\\') == std::string::npos)
        return given + '/';
    return IncludeTrailingDelimiter(given);
}

std::string OutputFolder(const std::string& given, const std::string& input) {
    if (given.empty())
        return ExtractionOutputFolder("", input);
    if (const std::string problem = OutputFolderProblem(given); !problem.empty())
        throw UsageError(Shown(problem));
    return FolderAsGiven(given);
}

void CheckOutputNameFolder(const std::string& output) {
    if (output.empty() || IsDirectory(output))
        return;
    // For "out/new.lof" the folder part is checked; a bare "new.lof" has none and passes.
    const std::string folder = IsPathDelimiter(output.back()) ? output : ExtractFilePath(output);
    if (folder.empty())
        return;
    if (const std::string problem = OutputFolderProblem(folder); !problem.empty())
        throw UsageError(Shown(problem));
}

void CheckSetKind(const std::string& set) {
    if (KindOfPath(set) == ContainerKind::None)
        throw UsageError(Shown(set) + " is neither a LOFi nor a LOFx file");
}

void ShowEntries(TerminalPanel& panel, const std::vector<TFileIndex>& entries) {
    if (!panel.ShowsProgress())
        return;
    std::int64_t total = 0;
    for (const TFileIndex& e : entries)
        total += std::max<std::int64_t>(e.FileSize, 0);
    panel.SetTotalBytes(total);
    // k counts from 1 and must not be 0: with three entries, 1 names entries[0] and 4 gives an
    // empty name.
    panel.SetItemNames([&entries](std::size_t k) {
        return k <= entries.size() ? entries[k - 1].NameText() : std::string();
    });
}

} // namespace trevo::cli
