// trevo-cli verify: every entry's bytes inside the data against its stored MD5.
#include "command.h"
#include "commands.h"
#include "console.h"
#include "extract/verify_set.h"
#include "platform/platform_text.h"
#include "shown_text.h"
#include "terminal_progress.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace trevo::cli {
namespace {

struct VerifyOptions {
    std::string set;
};

// Runs one job through three callbacks: the first keeps the panel, the second checks the entries,
// the third sums up. They share panel and counts by reference, so both must outlive the RunJob
// call.
int Verify(Console& console, const VerifyOptions& o, const CommonOptions& common) {
    CheckSetKind(o.set);
    const VerifyRequest request{o.set};
    TerminalPanel* panel = nullptr; // the job's progress line, which names the entries
    // Indexed by the number of the verdict, so EntryVerdict has to stay within 0 to 3; a new
    // verdict needs a wider array, a case in the switch and a place in the sum below.
    std::size_t counts[4] = {0, 0, 0, 0};
    const VerifyListener listener = [&](const VerifiedEntry& v) {
        ++counts[static_cast<int>(v.Verdict)];
        const std::string name = QuotedIfBlank(ShownText(v.Name));
        switch (v.Verdict) {
        case EntryVerdict::Ok:
            console.Info(name + ": OK");
            break;
        case EntryVerdict::Failed:
            console.Result(name + ": FAILED");
            break;
        case EntryVerdict::Short:
            console.Result(name + ": SHORT (" + std::to_string(v.BytesFound) + " of " +
                           std::to_string(v.Size) + " bytes in the data)");
            break;
        case EntryVerdict::NoHash:
            console.Info(name + ": no hash stored");
            break;
        }
    };
    return RunJob(
        console, common, JobSlot::Split, [&](TerminalPanel& shown) { panel = &shown; },
        [&](TerminalJob& job) {
            // panel is null until the first callback has run, and it is dereferenced here: the
            // panel has to be handed over before the entries become known.
            return VerifySet(
                request, job.slot, listener,
                [&](const std::vector<TFileIndex>& entries) { ShowEntries(*panel, entries); });
        },
        [&](const JobResult& result) {
            const auto count = [&](EntryVerdict v) {
                return std::to_string(counts[static_cast<int>(v)]);
            };
            const std::size_t all = counts[0] + counts[1] + counts[2] + counts[3];
            const std::string entries = std::to_string(all) + " entr" + (all == 1 ? "y" : "ies");
            // Without all > 0 an empty set would match too, since 0 == 0, and be put down to
            // missing hashes; it prints "0 entries: 0 OK, ..." instead.
            if (all > 0 && counts[static_cast<int>(EntryVerdict::NoHash)] == all)
                // "0 OK" would read as a pass: nothing was compared at all.
                console.Info(entries +
                             ": nothing could be checked (the set was joined without hashes).");
            else
                console.Info(entries + ": " + count(EntryVerdict::Ok) + " OK, " +
                             count(EntryVerdict::Failed) + " FAILED, " +
                             count(EntryVerdict::Short) + " SHORT, " + count(EntryVerdict::NoHash) +
                             " without a stored hash.");
            // Where a damaged index stopped the reading.
            for (const std::string& note : result.Notes)
                console.Error(ShownText(note));
            return kExitDone;
        });
}

} // namespace

void AddVerifyCommand(CLI::App& app, CommandContext& context) {
    // Shared, because this function returns before the command line is parsed: the lambda below
    // holds a copy of the pointer, so the option's target and the value Verify reads stay one live
    // object. context is held by reference and must outlive the command's callback.
    const auto o = std::make_shared<VerifyOptions>();
    CLI::App* command =
        AddCommand(app, "verify",
                   "Check every entry's bytes inside the LOF or LOFx against its stored MD5 "
                   "(nothing is written); prints 'name: OK', 'name: FAILED' or 'name: SHORT'",
                   context.common);
    command->add_option("SET", o->set, "The .lofi or .lofx")->required();
    RunWhenChosen(*command, context,
                  [o, &context](Console& console) { return Verify(console, *o, context.common); });
}

} // namespace trevo::cli
