// trevo-cli rejoin: a file rebuilt from its numbered parts and checked against FILE.md5.
#include "command.h"
#include "commands.h"
#include "console.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "shown_text.h"
#include "split/part_manifest.h"
#include "split/rejoin.h"
#include "terminal_progress.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trevo::cli {
namespace {

// The parser fills these fields through references; Rejoin then reads all of them but keep.
struct RejoinOptions {
    std::string firstPart;
    std::string output; // -o: the file to write, or a folder for it
    bool deleteParts = false;
    bool keep = false; // --keep: the default, kept for scripts that say it
};

// Plans first, then runs the job. The plan serves the progress line and the closing message, while
// the job gets only the request, so the request must be complete before PlanRejoin and stay
// unchanged after it.
int Rejoin(Console& console, const RejoinOptions& o, const CommonOptions& common) {
    RejoinRequest request;
    request.FirstPart = o.firstPart;
    request.DeleteParts = o.deleteParts;
    if (!o.output.empty()) {
        CheckOutputNameFolder(o.output);
        request.OutputPath = o.output;
        // For a folder, the file name is taken from the output path of a request without -o:
        // parts/film.iso.001 with -o out gives film.iso inside out.
        if (IsDirectory(o.output))
            request.OutputPath = FolderAsGiven(o.output) +
                                 ExtractFileName(RejoinOutputPath({o.firstPart, {}, false}));
    }
    const RejoinPlan plan = PlanRejoin(request);
    const auto setUp = [&](TerminalPanel& panel) {
        std::int64_t total = 0;
        for (const std::int64_t size : plan.Parts.Sizes)
            total += size;
        // The sum over the parts lets the percentage and the time left cover the whole job instead
        // of one part at a time.
        panel.SetTotalBytes(total);
        // Items count from 1, so item k is Paths[k - 1]. A number past the last part gets an empty
        // name, which the line leaves out; k must not be 0, and TerminalPanel asks only for items
        // above 0.
        panel.SetItemNames([&](std::size_t k) {
            return k <= plan.Parts.Paths.size() ? plan.Parts.Paths[k - 1] : std::string();
        });
    };
    return RunJob(
        console, common, JobSlot::Split, setUp,
        [&](TerminalJob& job) { return RejoinParts(request, job.slot); },
        [&](const JobResult& result) {
            // A failed check arrives here as a result, not as an exception, and has its own exit
            // code.
            if (!result.FailedCheck.empty()) {
                console.Error(Shown(RejoinOutputPath(request)) +
                              " was not written: parts differ "
                              "from " +
                              Shown(plan.Parts.ManifestPath) + ".");
                return kExitCheckFailed;
            }
            const std::size_t n = plan.Parts.Paths.size();
            // An empty ManifestPath means there was no list to check against; the message then
            // says which name was missing.
            console.Info("Rebuilt " + Shown(RejoinOutputPath(request)) + " from " +
                         std::to_string(n) + " part" + (n == 1 ? "" : "s") +
                         (plan.Parts.ManifestPath.empty()
                              ? " (no " + Shown(PartManifestPath("", plan.Parts.WholeName)) +
                                    " to check it against)."
                              : ", checked against " + Shown(plan.Parts.ManifestPath) + "."));
            for (const std::string& note : result.Notes) // the parts removed
                console.Info(ShownText(note));
            return kExitDone;
        });
}

} // namespace

void AddRejoinCommand(CLI::App& app, CommandContext& context) {
    // The parser writes into these fields after this function has returned, so they live on the
    // heap and the callback below shares their ownership.
    const auto o = std::make_shared<RejoinOptions>();
    CLI::App* command = AddCommand(
        app, "rejoin",
        "Rebuild FILE from FILE.001, FILE.002, ...; checks against FILE.md5 when it is there",
        context.common);
    AddNoSyncFlag(*command, context.common);
    command->add_option("FIRST_PART", o->firstPart, "The first part, FILE.001")->required();
    command
        ->add_option("-o,--output", o->output,
                     "The file to write (default: FILE beside the parts); a folder "
                     "puts FILE there")
        ->type_name("NAME");
    CLI::Option* keepFlag = command->add_flag("--keep", o->keep, "Keep the parts (the default)");
    CLI::Option* deleteFlag = command->add_flag(
        "--delete-parts", o->deleteParts,
        "Remove the parts once the rebuilt file has passed its check against FILE.md5 "
        "(refused without FILE.md5), with FILE.md5 and the scripts split wrote for them");
    // Giving both flags is refused while parsing, so Rejoin can go by deleteParts alone.
    keepFlag->excludes(deleteFlag);
    deleteFlag->excludes(keepFlag);
    RunWhenChosen(*command, context,
                  [o, &context](Console& console) { return Rejoin(console, *o, context.common); });
}

} // namespace trevo::cli
