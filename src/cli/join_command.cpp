// trevo-cli join: files, in the order given, into a LOF + LOFi pair or a LOFx.
#include "command.h"
#include "commands.h"
#include "console.h"
#include "join/join_engine.h"
#include "path_list.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "terminal_progress.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>

namespace trevo::cli {
namespace {

struct JoinOptions {
    std::vector<std::string> files; // paths, "-" and "@LISTFILE"
    std::string output;             // -o: the name of the outputs, or a folder for them
    bool lofx = false;
    bool noHash = false;
    bool log = false;
};

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " and ") + item;
    return text;
}

// The base the outputs are named after, from -o: a folder takes the first file's name;
// a name that ends in .lof, .lofi or .lofx is taken without it, when it agrees with --lofx.
std::string JoinOutputBase(const JoinOptions& o, const std::string& firstFile) {
    if (o.output.empty())
        return {};
    // Tested before the extension, so an existing folder named x.lofx is used as a folder. The
    // first file's name keeps its own extension: a.txt gives a base that ends in a.txt.
    if (IsDirectory(o.output))
        return FolderAsGiven(o.output) + ExtractFileName(firstFile);
    CheckOutputNameFolder(o.output);
    std::string base = o.output;
    // Compared in upper case, so .Lof counts as .LOF; the second message below quotes the
    // extension as it was typed.
    const std::string ext = AsciiUpper(ExtractFileExt(base));
    if (ext == ".LOFX" && !o.lofx)
        throw UsageError("-o names a .lofx, but --lofx is not given");
    if ((ext == ".LOF" || ext == ".LOFI") && o.lofx)
        throw UsageError("-o names a " + ExtractFileExt(base) + ", but --lofx makes a .lofx");
    // With --lofx, out.lofx loses its last five characters and gives out, while out.bin stays
    // whole.
    if (ext == ".LOF" || ext == ".LOFI" || ext == ".LOFX")
        base.resize(base.size() - ext.size());
    // Checked after the cut, because a name that was nothing but an extension is now empty or ends
    // in a path delimiter.
    if (base.empty() || IsPathDelimiter(base.back()) || ExtractFileName(base).empty())
        throw UsageError("-o " + Shown(o.output) + " names no file");
    return base;
}

int Join(Console& console, const JoinOptions& o, const CommonOptions& common) {
    JoinRequest request;
    request.Paths = ExpandFileArguments(o.files);
    // Has to come before front() below, which is undefined for an empty list. Thrown here, the
    // refusal comes before the job starts.
    if (request.Paths.empty())
        throw UsageError("no files to join (the lists given were empty)");
    request.Hashing = !o.noHash;
    request.MakeLOFx = o.lofx;
    request.WriteLog = o.log;
    request.OutputBase = JoinOutputBase(o, request.Paths.front());
    const auto setUp = [&](TerminalPanel& panel) {
        if (!panel.ShowsProgress())
            return;
        std::int64_t total = 0;
        // A negative size counts as 0, so sizes 100, -1 and 50 give a total of 150.
        for (const std::string& path : request.Paths)
            total += std::max<std::int64_t>(FileSizeOf(path), 0);
        panel.SetTotalBytes(total);
        // Items count from 1: k = 1 names Paths[0], a k past the end gives an empty name, and k
        // must not be 0. The list is reached by reference, so request has to outlive the panel's
        // use of it.
        panel.SetItemNames([&](std::size_t k) {
            return k <= request.Paths.size() ? request.Paths[k - 1] : std::string();
        });
    };
    return RunJob(
        console, common, JobSlot::Join, setUp,
        [&](TerminalJob& job) { return JoinFiles(request, job.slot); },
        [&](const JobResult&) {
            const std::string lof = JoinLofPath(request);
            const std::vector<std::string> outputs =
                o.lofx ? std::vector<std::string>{Shown(LofxPathFor(lof))}
                       : std::vector<std::string>{Shown(lof), Shown(LofiPathFor(lof))};
            console.Info("Joined " + std::to_string(request.Paths.size()) + " file" +
                         (request.Paths.size() == 1 ? "" : "s") + " into " + Joined(outputs) +
                         (o.noHash ? " (without hashes)." : "."));
            return kExitDone;
        });
}

} // namespace

void AddJoinCommand(CLI::App& app, CommandContext& context) {
    // CLI11 keeps references to these fields and fills them after this function has returned; the
    // copy of the pointer in the callback keeps them alive until then. context is held by
    // reference and must outlive the callback.
    const auto o = std::make_shared<JoinOptions>();
    CLI::App* command =
        AddCommand(app, "join",
                   "Join files, in the order given, into FIRST.lof + FIRST.lofi (or FIRST.lofx), "
                   "named after the first file",
                   context.common);
    AddNoSyncFlag(*command, context.common);
    command
        ->add_option("FILE", o->files,
                     "Files to join; '-' reads a list (one path a line) from standard input, "
                     "@LISTFILE from a file")
        ->required();
    // The type name NAME is also what makes the generated bash completion offer files after this
    // option.
    command
        ->add_option("-o,--output", o->output,
                     "Name of the outputs instead of the first file's (NAME.lof + "
                     "NAME.lofi, or NAME.lofx); a folder puts them there")
        ->type_name("NAME");
    command->add_flag("--lofx", o->lofx, "Make one self-contained .lofx");
    command->add_flag("--no-hash", o->noHash, "Store no MD5 for the files (faster)");
    command->add_flag("--log", o->log, "Write the log NAME.lof.log");
    RunWhenChosen(*command, context,
                  [o, &context](Console& console) { return Join(console, *o, context.common); });
}

} // namespace trevo::cli
