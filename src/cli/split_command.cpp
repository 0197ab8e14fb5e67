// trevo-cli split: a file cut into numbered raw parts, with a checksum list and scripts.
#include "command.h"
#include "commands.h"
#include "console.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "shown_text.h"
#include "size_text.h"
#include "split/split_engine.h"
#include "split/split_plan.h"
#include "terminal_progress.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>

namespace trevo::cli {
namespace {

// The most parts one split may make: more would fill a folder with files no one can handle
// (the window stops at 999; five digits are plenty for a terminal).
constexpr std::int64_t kMaxCliParts = 99999;

struct SplitOptions {
    std::string file;
    std::int64_t parts = 0; // -n
    // Needed beside parts, whose default of 0 cannot be told from a typed "-n 0".
    bool partsGiven = false;
    std::string size; // -b
    bool fat32 = false;
    bool dvd = false;
    bool cd = false;
    std::string folder; // -C
    bool log = false;
    bool manifest = false;   // --manifest: the default, kept for scripts that say it
    bool noManifest = false; // --no-manifest
    bool scripts = false;
};

// The request of a split from -n, -b or a preset, refusing what no one would want.
SplitRequest SplitRequestFor(const SplitOptions& o) {
    // Comes before the count of ways and before the file is looked at, so a bad count is reported
    // as such whatever else is wrong.
    if (o.partsGiven && o.parts < 1)
        throw UsageError(std::to_string(o.parts) + " is not a count of parts: -n takes 1 to " +
                         std::to_string(kMaxCliParts));
    // Each bool adds 0 or 1. The parser already refuses two ways together, so this mainly catches
    // none at all, and also an empty -b, which counts as not given.
    const int ways = o.partsGiven + !o.size.empty() + o.fat32 + o.dvd + o.cd;
    if (ways != 1)
        throw UsageError("say how to split: one of -n N, -b SIZE, --fat32, --dvd, --cd");
    SplitRequest request;
    request.InputPath = o.file;
    request.OutputFolder = OutputFolder(o.folder, o.file);
    request.WriteLog = o.log;
    const std::int64_t inputSize = FileSizeOf(o.file);
    if (inputSize == 0)
        throw UsageError(Shown(o.file) + " is empty: there is nothing to split");
    // The -n way returns from inside this block; the code after it deals with sizes only.
    if (o.partsGiven) {
        if (o.parts < 1 || o.parts > kMaxCliParts)
            throw UsageError("-n takes 1 to " + std::to_string(kMaxCliParts) + " parts");
        // Each part needs at least one byte, so a file of 5 bytes cannot make 6 parts.
        if (inputSize > 0 && o.parts > inputSize)
            throw UsageError(Shown(o.file) + " holds " + std::to_string(inputSize) +
                             " bytes: it cannot be cut into " + std::to_string(o.parts) + " parts");
        request.Mode = SplitMode::IntoParts;
        // The cast cannot lose anything, as the count was limited to kMaxCliParts above.
        request.PartsWanted = static_cast<std::int32_t>(o.parts);
        return request;
    }
    std::int64_t bytes = 0;
    // The factors are 64-bit because 4 * 1073741824 does not fit a 32-bit int. The result is
    // 4294967295 bytes.
    if (o.fat32)
        bytes = 4 * std::int64_t{1073741824} - 1; // the largest file FAT32 holds
    else if (o.dvd)
        bytes = 4700000000; // a single-layer DVD, 4.7 GB
    else if (o.cd)
        bytes = 700 * std::int64_t{1048576}; // a CD, 700 MiB
    else {
        // ParseSize gives either the bytes or the reason for refusing; the reason does not repeat
        // the text, so it is added here.
        const auto parsed = ParseSize(o.size);
        if (const auto* reason = std::get_if<std::string>(&parsed))
            throw UsageError("-b " + Shown(o.size) + ": " + *reason);
        bytes = std::get<std::int64_t>(parsed);
    }
    // The same part size as the window's value and unit: one unit of that many bytes.
    request.Mode = SplitMode::AfterSize;
    // A value of 1 lets the unit carry any byte count exactly: 4.7GB is passed on as 1 times
    // 4700000000.
    request.SizeValue = 1;
    request.UnitBytes = bytes;
    // The size ways need their own limit, since the number of parts follows from the file. CeilDiv
    // counts a short last part too: 1000000 bytes in parts of 10 would make 100000 and are
    // refused, while parts of 11 make 90910 and pass.
    if (inputSize > 0 && CeilDiv(inputSize, bytes) > kMaxCliParts)
        throw UsageError("parts of " + std::to_string(bytes) + " bytes would cut " + Shown(o.file) +
                         " into " + std::to_string(CeilDiv(inputSize, bytes)) + " parts; at most " +
                         std::to_string(kMaxCliParts) + " are made");
    return request;
}

// The checksum list and the scripts the split wrote beside the parts.
void TellSplitExtras(Console& console, const SplitRequest& request) {
    // The order of these paths matters: the checksum list is first, the sh script second and the
    // other script third. A file is reported only if it was asked for and is there, because a
    // script may have failed to be written without failing the split.
    const std::vector<std::string> paths = SplitExtraPaths(request);
    if (request.Manifest && FileExists(paths[0]))
        console.Info("Wrote " + Shown(paths[0]) + ".");
    if (request.Scripts && FileExists(paths[1]))
        console.Info("Wrote " + Shown(paths[1]) + " (run it with sh).");
    if (request.Scripts && FileExists(paths[2]))
        console.Info("Wrote " + Shown(paths[2]) + ".");
}

int Split(Console& console, const SplitOptions& o, const CommonOptions& common) {
    if (o.scripts && o.noManifest)
        throw UsageError("--scripts checks against FILE.md5, which --no-manifest leaves out");
    SplitRequest request = SplitRequestFor(o);
    // The checksum list costs nothing: the parts are hashed as they are written.
    request.Manifest = !o.noManifest;
    request.Scripts = o.scripts;
    const std::string name = ExtractFileName(o.file);
    // The parts' names have as many digits as the number of the last one (at least three).
    int width = 3;
    const auto setUp = [&](TerminalPanel& panel) {
        const std::int64_t size = std::max<std::int64_t>(FileSizeOf(o.file), 0);
        panel.SetTotalBytes(size);
        try {
            width = PartNumberWidth(PlanSplit(request, size).PartCount);
        } catch (const std::invalid_argument&) {
            // The job refuses such a request before it names any part.
        }
        panel.SetItemNames([&](std::size_t k) {
            return SplitPartName(name, static_cast<std::int64_t>(k), width);
        });
    };
    return RunJob(
        console, common, JobSlot::Split, setUp,
        [&](TerminalJob& job) { return SplitPlainFile(request, job.slot); },
        [&](const JobResult& result) {
            const SplitLayout layout =
                PlanSplit(request, std::max<std::int64_t>(FileSizeOf(o.file), 0));
            const std::int64_t count = layout.PartCount;
            const int width = PartNumberWidth(count);
            console.Info("Cut " + Shown(o.file) + " into " + std::to_string(count) + " part" +
                         (count == 1 ? "" : "s") + " of up to " + std::to_string(layout.PartSize) +
                         (layout.PartSize == 1 ? " byte" : " bytes") + " in " +
                         Shown(request.OutputFolder) + ": " + Shown(SplitPartName(name, 1, width)) +
                         (count > 1 ? " to " + Shown(SplitPartName(name, count, width)) : "") +
                         ".");
            TellSplitExtras(console, request);
            // Files of an earlier split left beside the new parts, a script not written.
            for (const std::string& note : result.Notes)
                console.Error(ShownText(note));
            return kExitDone;
        });
}

} // namespace

void AddSplitCommand(CLI::App& app, CommandContext& context) {
    const auto o = std::make_shared<SplitOptions>();
    CLI::App* command = AddCommand(
        app, "split",
        "Cut a file into numbered raw parts FILE.001, FILE.002, ... (at most 99999 parts)",
        context.common);
    AddNoSyncFlag(*command, context.common);
    command->add_option("FILE", o->file, "The file to split")->required();
    CLI::Option* parts =
        command->add_option("-n,--parts", o->parts, "Into N parts of equal size (the last shorter)")
            ->type_name("N");
    CLI::Option* size =
        command
            ->add_option(
                "-b,--bytes", o->size,
                "Parts of SIZE: bytes, or a number with the window's units KB MB GB (1000s) or KiB "
                "MiB "
                "GiB (1024s), or with split's K M G T (1024s): 4GiB, 700MB, 4.7GB, 100M, 1k")
            ->type_name("SIZE");
    CLI::Option* fat32 =
        command->add_flag("--fat32", o->fat32, "Parts of 4 GiB - 1 byte (FAT32's limit)");
    CLI::Option* dvd = command->add_flag("--dvd", o->dvd, "Parts of 4.7 GB (4700000000 bytes)");
    CLI::Option* cd = command->add_flag("--cd", o->cd, "Parts of 700 MiB");
    const std::vector<CLI::Option*> ways{parts, size, fat32, dvd, cd};
    for (CLI::Option* a : ways)
        for (CLI::Option* b : ways)
            if (a != b)
                a->excludes(b);
    command
        ->add_option("-C,--directory", o->folder,
                     "Folder for the parts (default: the file's folder)")
        ->type_name("FOLDER");
    command->add_flag("--log", o->log, "Write Split.log into the folder");
    CLI::Option* manifest = command->add_flag(
        "--manifest", o->manifest,
        "Write FILE.md5 (md5sum's format) listing every part and the whole file, computed "
        "while the parts are written (the default)");
    CLI::Option* noManifest =
        command->add_flag("--no-manifest", o->noManifest, "Do not write FILE.md5");
    manifest->excludes(noManifest);
    noManifest->excludes(manifest);
    command->add_flag("--scripts", o->scripts,
                      "Write FILE.join.sh and FILE.join.bat that rebuild and check the "
                      "file without Trevo (they check against FILE.md5)");
    RunWhenChosen(*command, context, [o, parts, &context](Console& console) {
        o->partsGiven = parts->count() > 0;
        return Split(console, *o, context.common);
    });
}

} // namespace trevo::cli
