/*
 * Carries out the trevo-cli commands join, list, verify, extract, split and rejoin. Each Run
 * function makes a Console and calls its command's body inside Guarded, which turns exceptions
 * into exit statuses. A body first checks its options and throws UsageError before a job exists,
 * then fills a request and hands RunJob three callbacks: one prepares the progress line, one calls
 * the engine, one words the summary. Those callbacks capture the body's locals by reference, which
 * holds because RunJob returns only after it has finished with them. List is the exception: it
 * reads the index directly and runs no job.
 */
#include "commands.h"

#include "app/exit_status.h"
#include "console.h"
#include "extract/extract_engine.h"
#include "extract/lofix_reader.h"
#include "extract/verify_set.h"
#include "formats/lof_format.h"
#include "join/join_engine.h"
#include "path_list.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "shown_text.h"
#include "size_text.h"
#include "split/part_manifest.h"
#include "split/rejoin.h"
#include "split/rejoin_scripts.h"
#include "split/split_engine.h"
#include "split/split_plan.h"
#include "terminal.h"
#include "terminal_progress.h"
#include "text/texts.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <variant>

namespace trevo::cli {
namespace {

// A command line that asks for something impossible; the message goes to standard error
// and the program ends with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ProgressStyle StyleFor(const CommonOptions& common) {
    // The order of the tests is the precedence: with both --quiet and --progress nothing is shown,
    // and on a terminal --progress changes nothing.
    if (common.quiet)
        return ProgressStyle::Off;
    if (StandardErrorIsTerminal())
        return ProgressStyle::Terminal;
    return common.progress ? ProgressStyle::Lines : ProgressStyle::Off;
}

// What every job command shares: the slot and its line, the outcome as an exit status.
// setUp gives the panel its item names and byte total; run starts the job; finished tells
// what a finished job did.
int RunJob(Console& console, const CommonOptions& common, JobSlot slot,
           const std::function<void(TerminalPanel&)>& setUp,
           const std::function<JobResult(TerminalJob&)>& run,
           const std::function<int(const JobResult&)>& finished) {
    TerminalJob job(slot, StyleFor(common));
    // The console keeps a pointer to the panel inside job, which dies with this function. Both the
    // error path and the normal path therefore hand it nullptr before returning; a new early
    // return has to do the same.
    console.ShowsProgressOf(&job.panel);
    JobResult result;
    try {
        // setUp may be an empty function, and calling an empty std::function throws. It runs
        // inside the try, so an error in preparing the progress line ends like an error of the
        // job.
        if (setUp)
            setUp(job.panel);
        result = run(job);
    } catch (const std::exception& error) {
        console.Error(ShownText(error.what()));
        console.ShowsProgressOf(nullptr);
        // A job may end in an exception because a signal broke it off, so the signal is asked
        // about first: with one noted the status is kExitInterrupted, otherwise kExitFailed.
        return InterruptSignal() != 0 ? kExitInterrupted : kExitFailed;
    }
    job.panel.Clear();
    console.ShowsProgressOf(nullptr);
    // Only a finished job goes on past this switch. A refused or aborted one returns from here, so
    // the finished callback never words a summary for it.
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
    // The summary is written before the failed check is reported. If FailedCheck is set, the
    // status that finished gave is discarded and ExitStatusFor decides, which is why the callbacks
    // can return kExitDone without looking at the checks.
    const int status = finished ? finished(result) : kExitDone;
    if (!result.FailedCheck.empty()) {
        console.Error(ShownText(result.FailedCheck));
        return ExitStatusFor(result);
    }
    return status;
}

// Runs a command body, turning what it raises into the exit status.
int Guarded(Console& console, const std::function<int()>& body) {
    // The handlers go from special to general. UsageError derives from runtime_error and would
    // otherwise fall to the last one and end with kExitFailed instead of kExitUsage. The first two
    // print the message unchanged, since the usage errors raised here pass their paths through
    // Shown when they are built; the last one still has to do that for the whole text.
    try {
        // A job that was done before an interrupt reached it is done: its status stands.
        return body();
    } catch (const UsageError& error) {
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

std::string Shown(const std::string& path) {
    return ShownText(path);
}

// A folder as given on the command line, with a trailing delimiter of the kind it already
// uses: on Windows "C:/out" becomes "C:/out/", so that every path and message built on it
// shows the folder as the user wrote it.
std::string FolderAsGiven(const std::string& given) {
    // Adds '/' only when the path uses '/' and no '\\': "/tmp/out" becomes "/tmp/out/". A name
    // without a slash, a path that mixes both kinds, one that already ends in a delimiter and an
    // empty one go to IncludeTrailingDelimiter.
    if (!given.empty() && !IsPathDelimiter(given.back()) && given.find('/') != std::string::npos &&
        given.find('\\') == std::string::npos)
        return given + '/';
    return IncludeTrailingDelimiter(given);
}

// A folder given with -C: it must exist; with a trailing delimiter for the engines.
std::string OutputFolder(const std::string& given, const std::string& input) {
    // Without -C, input alone decides the folder and no existence test is made here. With -C,
    // input plays no part.
    if (given.empty())
        return ExtractionOutputFolder("", input);
    if (!IsDirectory(given))
        throw UsageError(Shown(given) + " is not a folder");
    return FolderAsGiven(given);
}

// The names and sizes of a set's entries for the progress line; nothing when the index
// cannot be read (the job then says why).
std::vector<TFileIndex> EntriesForProgress(const std::string& set) {
    // An unreadable index must not stop the command at this point, so the error is swallowed and
    // the list is empty. The progress line then has a total of 0 and no names, while the job is
    // started all the same.
    try {
        return ReadLOFixIndex(set);
    } catch (const std::exception&) {
        return {};
    }
}

void ShowEntries(TerminalPanel& panel, const std::vector<TFileIndex>& entries) {
    std::int64_t total = 0;
    // A negative size counts as 0 so that it cannot pull the total down: sizes 10, -1 and 5 give
    // 15.
    for (const TFileIndex& e : entries)
        total += std::max<std::int64_t>(e.FileSize, 0);
    panel.SetTotalBytes(total);
    // The panel numbers items from 1, so k = 1 is entries[0]; a number past the end gets an empty
    // name. Only a reference is captured, so the caller's vector has to stay alive and unchanged
    // until the job is over.
    panel.SetItemNames([&entries](std::size_t k) {
        return k <= entries.size() ? entries[k - 1].NameText() : std::string();
    });
}

std::string Joined(const std::vector<std::string>& items) {
    std::string text;
    // The separator depends on text being empty, so it goes between items only: "a.lof" and
    // "a.lofi" give "a.lof and a.lofi", and a single item stays as it is.
    for (const std::string& item : items)
        text += (text.empty() ? "" : " and ") + item;
    return text;
}

// ---- join ----

// The base the outputs are named after, from -o: a folder takes the first file's name;
// a name that ends in .lof, .lofi or .lofx is taken without it, when it agrees with --lofx.
std::string JoinOutputBase(const JoinOptions& o, const std::string& firstFile) {
    // An empty base stands for no -o, and the naming is then left to the join itself.
    if (o.output.empty())
        return {};
    // With -o /tmp/out, an existing folder, and the first file a/b.txt, the base is
    // /tmp/out/b.txt. This test comes before the extension is looked at, so a folder whose name
    // ends in .lof is still taken as a folder.
    if (IsDirectory(o.output))
        return FolderAsGiven(o.output) + ExtractFileName(firstFile);
    std::string base = o.output;
    // Compared in upper case, so "Set.LofI" is recognised too. The original spelling stays in base
    // and is what the messages show.
    const std::string ext = AsciiUpper(ExtractFileExt(base));
    if (ext == ".LOFX" && !o.lofx)
        throw UsageError("-o names a .lofx, but --lofx is not given");
    if ((ext == ".LOF" || ext == ".LOFI") && o.lofx)
        throw UsageError("-o names a " + ExtractFileExt(base) + ", but --lofx makes a .lofx");
    // Cuts only these three endings: "out/set.lofi" has 12 characters and loses 5, leaving
    // "out/set". Another extension belongs to the name and is kept, so "set.v2" stays whole.
    if (ext == ".LOF" || ext == ".LOFI" || ext == ".LOFX")
        base.resize(base.size() - ext.size());
    // Checked after the cut, because the cut can leave an empty name. A path such as "new/" that
    // is not an existing folder also arrives here and is refused, as it has no file name to build
    // on.
    if (base.empty() || IsPathDelimiter(base.back()) || ExtractFileName(base).empty())
        throw UsageError("-o " + Shown(o.output) + " names no file");
    return base;
}

int Join(Console& console, const JoinOptions& o, const CommonOptions& common) {
    JoinRequest request;
    request.Paths = ExpandFileArguments(o.files);
    // The files given can be lists that expand to nothing. This has to be caught before
    // Paths.front() is used below, which is undefined on an empty vector.
    if (request.Paths.empty())
        throw UsageError("no files to join (the lists given were empty)");
    request.Hashing = !o.noHash;
    request.MakeLOFx = o.lofx;
    request.WriteLog = o.log;
    request.OutputBase = JoinOutputBase(o, request.Paths.front());
    const auto setUp = [&](TerminalPanel& panel) {
        // The total is only for the progress line, so a file whose size comes back negative is
        // counted as 0 here and left for the join to deal with.
        std::int64_t total = 0;
        for (const std::string& path : request.Paths)
            total += std::max<std::int64_t>(FileSizeOf(path), 0);
        panel.SetTotalBytes(total);
        // Items are numbered from 1 in the order of request.Paths, the same list the engine gets.
        panel.SetItemNames([&](std::size_t k) {
            return k <= request.Paths.size() ? request.Paths[k - 1] : std::string();
        });
    };
    return RunJob(
        console, common, JobSlot::Join, setUp,
        [&](TerminalJob& job) { return JoinFiles(request, job.slot); },
        [&](const JobResult&) {
            // The names are derived from the request the engine was given. JoinLofPath gives the
            // .lof path in both cases; with --lofx it is only the starting point for LofxPathFor,
            // and one output is named instead of two.
            const std::string lof = JoinLofPath(request);
            const std::vector<std::string> outputs =
                o.lofx ? std::vector<std::string>{Shown(LofxPathFor(lof))}
                       : std::vector<std::string>{Shown(lof), Shown(LofiPathFor(lof))};
            // Two files a and b with --no-hash read, for example, "Joined 2 files into a.lof and
            // a.lofi (without hashes)."
            console.Info("Joined " + std::to_string(request.Paths.size()) + " file" +
                         (request.Paths.size() == 1 ? "" : "s") + " into " + Joined(outputs) +
                         (o.noHash ? " (without hashes)." : "."));
            return kExitDone;
        });
}

// ---- list ----

std::string HashOrNone(const TFileIndex& entry) {
    // kNoHash is the text an entry without a digest gives. Turning it into an empty string lets
    // both listings test with empty() and choose their own wording, null in JSON and "(no hash)"
    // in the table.
    const std::string hash = entry.HashText();
    return hash == kNoHash ? std::string() : hash;
}

// A set's path of neither kind, said as such (the engines refuse it without a word).
void CheckSetKind(const std::string& set) {
    if (KindOfPath(set) == ContainerKind::None)
        throw UsageError(Shown(set) + " is neither a LOFi nor a LOFx file");
}

int List(Console& console, const ListOptions& o) {
    CheckSetKind(o.set);
    // A join of this set that was killed while naming its files is put right first.
    if (KindOfPath(o.set) == ContainerKind::Lofi)
        RecoverInterruptedCommit(o.set);
    // Asked only after the recovery above, which may have changed what lies at this path. The
    // message is worded like a failed open, but it is thrown as a UsageError so that a missing set
    // ends with kExitUsage.
    if (!PathExists(o.set))
        throw UsageError(Shown(FileError(o.set, std::generic_category().message(ENOENT)).what()));
    if (IsSpecialFile(o.set))
        throw UsageError(FormatTr(Rs::not_a_regular_file, Shown(o.set)));
    // With this flag passed, damage does not keep the entries that were read from being listed. It
    // is reported after them, and the status becomes kExitCheckFailed.
    bool damaged = false;
    const std::vector<TFileIndex> entries = ReadLOFixIndex(o.set, {}, &damaged);
    if (o.json) {
        // The whole array is gathered in one string and handed over in a single call. The
        // separator is put before each entry, so there is no trailing comma to remove.
        std::string text = "[";
        std::size_t k = 0;
        for (const TFileIndex& e : entries) {
            const std::string name = e.NameText();
            const std::string hash = HashOrNone(e);
            // Tests k before the next statement increments it: the first entry sees 0 and gets no
            // comma, and is then numbered 1.
            text += std::string(k == 0 ? "\n" : ",\n");
            text += "  {\"number\": " + std::to_string(++k) + ", \"name\": " + JsonString(name) +
                    ", \"size\": " + std::to_string(e.FileSize) +
                    ", \"md5\": " + (hash.empty() ? "null" : JsonString(hash));
            // The bytes themselves for a name a JSON string cannot hold.
            if (!IsUtf8(name))
                text += ", \"name_hex\": \"" + HexBytes(name) + "\"";
            text += "}";
        }
        // An empty set gives "[]" on one line; otherwise the closing bracket goes on a line of its
        // own.
        text += entries.empty() ? "]" : "\n]";
        console.Result(text);
    } else {
        std::size_t k = 0;
        // Holds everything before the name. At the given widths that is 6 + 1 + 15 + 2 + 32 + 2 =
        // 58 characters, and a number and a size of 20 characters each bring it to 77, so 96 is
        // enough with a 32-character hash. The name has no such bound and is therefore appended as
        // a string. Wider columns need this sum done again.
        char figures[96];
        for (const TFileIndex& e : entries) {
            const std::string hash = HashOrNone(e);
            std::snprintf(figures, sizeof figures, "%6zu %15" PRId64 "  %-32s  ", ++k, e.FileSize,
                          hash.empty() ? "(no hash)" : hash.c_str());
            console.Result(figures + QuotedIfBlank(ShownText(e.NameText())));
        }
    }
    // entries.size() is the number of entries that were read in spite of the damage.
    if (damaged) {
        console.Error(FormatTr(Rs::index_damaged, std::to_string(entries.size())));
        return kExitCheckFailed;
    }
    return kExitDone;
}

// ---- verify ----

int Verify(Console& console, const VerifyOptions& o, const CommonOptions& common) {
    CheckSetKind(o.set);
    const VerifyRequest request{o.set};
    const std::vector<TFileIndex> entries = EntriesForProgress(o.set);
    // One counter per EntryVerdict, indexed by its numeric value. A new verdict needs a larger
    // array, a case in the switch below and a place in the summary's sum.
    std::size_t counts[4] = {0, 0, 0, 0};
    // VerifySet gets this listener and reports entries through it, while the summary reads the
    // counters after the job. Both work on the same array by reference.
    const VerifyListener listener = [&](const VerifiedEntry& v) {
        ++counts[static_cast<int>(v.Verdict)];
        const std::string name = QuotedIfBlank(ShownText(v.Name));
        // Entries that are wrong or too short go out through Result, those that are right or have
        // no hash through Info.
        switch (v.Verdict) {
        case EntryVerdict::Ok:
            console.Info(name + ": OK");
            break;
        case EntryVerdict::Failed:
            console.Result(name + ": FAILED");
            break;
        case EntryVerdict::Short:
            // For an entry of 100 bytes of which the data holds 40, this reads "SHORT (40 of 100
            // bytes in the data)".
            console.Result(name + ": SHORT (" + std::to_string(v.BytesFound) + " of " +
                           std::to_string(v.Size) + " bytes in the data)");
            break;
        case EntryVerdict::NoHash:
            console.Info(name + ": no hash stored");
            break;
        }
    };
    return RunJob(
        console, common, JobSlot::Split, [&](TerminalPanel& panel) { ShowEntries(panel, entries); },
        [&](TerminalJob& job) { return VerifySet(request, job.slot, listener); },
        [&](const JobResult& result) {
            const auto count = [&](EntryVerdict v) {
                return std::to_string(counts[static_cast<int>(v)]);
            };
            // The total comes from the verdicts received and not from the index read for the
            // progress line, so it counts what was really looked at, also when that index could
            // not be read.
            const std::size_t all = counts[0] + counts[1] + counts[2] + counts[3];
            // With two good entries and one bad one: "3 entries: 2 OK, 1 FAILED, 0 SHORT, 0
            // without a stored hash."
            console.Info(std::to_string(all) + " entr" + (all == 1 ? "y" : "ies") + ": " +
                         count(EntryVerdict::Ok) + " OK, " + count(EntryVerdict::Failed) +
                         " FAILED, " + count(EntryVerdict::Short) + " SHORT, " +
                         count(EntryVerdict::NoHash) + " without a stored hash.");
            // Where a damaged index stopped the reading.
            for (const std::string& note : result.Notes)
                console.Error(ShownText(note));
            // This status stands only while result.FailedCheck is empty; otherwise RunJob replaces
            // it.
            return kExitDone;
        });
}

// ---- extract ----

// The window's report from a terminal: warnings (damage, names that had to change, short or
// unwritten targets) on standard error, the other lines only with -v, and the entries counted
// for one summary line.
class ConsoleReport final : public ExtractReport {
  public:
    // Keeps a reference to the console, so the console has to outlive the report.
    ConsoleReport(Console& console, bool verbose) : console_(console), verbose_(verbose) {}
    void ClearInfo() override {}
    void AddInfoLine(const std::string& line) override {
        if (verbose_)
            console_.Info(line);
    }
    void AddWarning(const std::string& line) override { console_.Error(line); }
    void EntryWritten(std::size_t) override { ++written; }
    // The numeric value of check is the index, so the order of EntryCheck, the array below and the
    // summary in Extract have to agree.
    void EntryChecked(std::size_t, EntryCheck check) override { ++checks[static_cast<int>(check)]; }

    std::size_t written = 0;
    std::size_t checks[3] = {0, 0, 0}; // Correct, Wrong, NoHash

  private:
    Console& console_;
    bool verbose_;
};

int Extract(Console& console, const ExtractOptions& o, const CommonOptions& common) {
    CheckSetKind(o.set);
    ExtractRequest request;
    request.Path = o.set;
    // Resolved before the job starts, so a -C that is not a folder ends as a usage error with no
    // extraction begun.
    request.OutputFolder = OutputFolder(o.folder, o.set);
    request.WriteLog = o.log;
    request.CheckHashes = !o.noCheck;
    request.OriginalNames = o.originalNames;
    // Has to stay in this scope: the item names look entries up in it while the job runs.
    const std::vector<TFileIndex> entries = EntriesForProgress(o.set);
    ConsoleReport report(console, o.verbose);
    return RunJob(
        console, common, JobSlot::Split, [&](TerminalPanel& panel) { ShowEntries(panel, entries); },
        [&](TerminalJob& job) { return ExtractLOFix(request, job.slot, report); },
        [&](const JobResult&) {
            // Counted by the report during the job, so the summary tells how many files were
            // reported as written, not how many the index lists.
            const std::size_t n = report.written;
            std::string line = "Extracted " + std::to_string(n) + " file" + (n == 1 ? "" : "s") +
                               " into " + Shown(request.OutputFolder);
            // Without checking there are no verdicts to count, and a row of zeros would read like
            // a result. With checking, three files may give "Extracted 3 files into out/: 2 OK, 1
            // FAILED, 0 without a stored hash."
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

// ---- split ----

// The request of a split from -n, -b or a preset, refusing what no one would want.
SplitRequest SplitRequestFor(const SplitOptions& o) {
    // Stands before the count of ways, so "-n 0 --cd" is told about the 0 and not about the two
    // ways.
    if (o.partsGiven && o.parts < 1)
        throw UsageError(std::to_string(o.parts) + " is not a count of parts: -n takes 1 to " +
                         std::to_string(kMaxCliParts));
    // The flags add up as 0 or 1: nothing given makes 0, "-n 3 --cd" makes 2, and both are
    // refused. A new preset has to be added to this sum as well as to the chain below.
    const int ways = o.partsGiven + !o.size.empty() + o.fat32 + o.dvd + o.cd;
    if (ways != 1)
        throw UsageError("say how to split: one of -n N, -b SIZE, --fat32, --dvd, --cd");
    SplitRequest request;
    request.InputPath = o.file;
    request.OutputFolder = OutputFolder(o.folder, o.file);
    request.WriteLog = o.log;
    const std::int64_t inputSize = FileSizeOf(o.file);
    // Only an exact 0 is refused here. A negative size, which tells nothing about the length,
    // passes, and the comparisons below skip it by asking for inputSize > 0, leaving such an input
    // to the job.
    if (inputSize == 0)
        throw UsageError(Shown(o.file) + " is empty: there is nothing to split");
    if (o.partsGiven) {
        if (o.parts < 1 || o.parts > kMaxCliParts)
            throw UsageError("-n takes 1 to " + std::to_string(kMaxCliParts) + " parts");
        // Makes sure there is at least one byte for each part: a file of 5 bytes can be cut into 5
        // parts but not into 6.
        if (inputSize > 0 && o.parts > inputSize)
            throw UsageError(Shown(o.file) + " holds " + std::to_string(inputSize) +
                             " bytes: it cannot be cut into " + std::to_string(o.parts) + " parts");
        request.Mode = SplitMode::IntoParts;
        // The range test above has to come first, since it is what bounds the number before it is
        // narrowed to 32 bits.
        request.PartsWanted = static_cast<std::int32_t>(o.parts);
        return request;
    }
    std::int64_t bytes = 0;
    // std::int64_t makes the product 64 bits wide: 4 * 1073741824 is 4294967296, more than a
    // 32-bit int holds. One less, 4294967295, is the part size.
    if (o.fat32)
        bytes = 4 * std::int64_t{1073741824} - 1; // the largest file FAT32 holds
    else if (o.dvd)
        bytes = 4700000000; // a single-layer DVD, 4.7 GB
    else if (o.cd)
        bytes = 700 * std::int64_t{1048576}; // a CD, 700 MiB
    else {
        // ParseSize answers with either a reason as text or a number of bytes. get_if gives null
        // when it is not the text, and only then is the number taken out.
        const auto parsed = ParseSize(o.size);
        if (const auto* reason = std::get_if<std::string>(&parsed))
            throw UsageError("-b " + Shown(o.size) + ": " + *reason);
        bytes = std::get<std::int64_t>(parsed);
    }
    // The same part size as the window's value and unit: one unit of that many bytes.
    request.Mode = SplitMode::AfterSize;
    request.SizeValue = 1;
    request.UnitBytes = bytes;
    // Rounded up because a remainder needs a part of its own: 10 bytes in parts of 4 make 3 parts.
    // Checked before the job, so a tiny -b on a large file is refused before parts are written.
    if (inputSize > 0 && CeilDiv(inputSize, bytes) > kMaxCliParts)
        throw UsageError("parts of " + std::to_string(bytes) + " bytes would cut " + Shown(o.file) +
                         " into " + std::to_string(CeilDiv(inputSize, bytes)) + " parts; at most " +
                         std::to_string(kMaxCliParts) + " are made");
    return request;
}

// The checksum list and the scripts the split wrote beside the parts.
void TellSplitExtras(Console& console, const SplitRequest& request) {
    // The paths come in a fixed order: the checksum list, the script for sh, then the other
    // script. Each is announced only if it was asked for and is there on disk, so one that could
    // not be written is not claimed.
    const std::vector<std::string> paths = SplitExtraPaths(request);
    if (request.Manifest && FileExists(paths[0]))
        console.Info("Wrote " + Shown(paths[0]) + ".");
    if (request.Scripts && FileExists(paths[1]))
        console.Info("Wrote " + Shown(paths[1]) + " (run it with sh).");
    if (request.Scripts && FileExists(paths[2]))
        console.Info("Wrote " + Shown(paths[2]) + ".");
}

int Split(Console& console, const SplitOptions& o, const CommonOptions& common) {
    // The scripts do their checking with the checksum list, so asking for them without it
    // contradicts itself and is refused before the input is looked at.
    if (o.scripts && o.noManifest)
        throw UsageError("--scripts checks against FILE.md5, which --no-manifest leaves out");
    SplitRequest request = SplitRequestFor(o);
    // The checksum list costs nothing: the parts are hashed as they are written.
    request.Manifest = !o.noManifest;
    request.Scripts = o.scripts;
    const std::string name = ExtractFileName(o.file);
    const auto setUp = [&](TerminalPanel& panel) {
        // A split reads its input once through, so the input's size serves as the total; a
        // negative size becomes 0.
        panel.SetTotalBytes(std::max<std::int64_t>(FileSizeOf(o.file), 0));
        panel.SetItemNames(
            [&](std::size_t k) { return SplitPartName(name, static_cast<std::int64_t>(k)); });
    };
    return RunJob(
        console, common, JobSlot::Split, setUp,
        [&](TerminalJob& job) { return SplitPlainFile(request, job.slot); },
        [&](const JobResult& result) {
            // The layout is worked out again from the same request and the input's size at this
            // point, for the count and size in the message. The input therefore has to be
            // unchanged by the job.
            const SplitLayout layout =
                PlanSplit(request, std::max<std::int64_t>(FileSizeOf(o.file), 0));
            const std::int64_t count = layout.PartCount;
            // A 10-byte file cut with -b 4 is told as 3 parts of up to 4 bytes, since the last one
            // holds only 2. The " to " and the last name are left out when there is a single part.
            console.Info("Cut " + Shown(o.file) + " into " + std::to_string(count) + " part" +
                         (count == 1 ? "" : "s") + " of up to " + std::to_string(layout.PartSize) +
                         " bytes in " + Shown(request.OutputFolder) + ": " +
                         Shown(SplitPartName(name, 1)) +
                         (count > 1 ? " to " + Shown(SplitPartName(name, count)) : "") + ".");
            TellSplitExtras(console, request);
            // Files of an earlier split left beside the new parts, a script not written.
            for (const std::string& note : result.Notes)
                console.Error(ShownText(note));
            return kExitDone;
        });
}

// ---- rejoin ----

int Rejoin(Console& console, const RejoinOptions& o, const CommonOptions& common) {
    RejoinRequest request;
    request.FirstPart = o.firstPart;
    request.DeleteParts = o.deleteParts;
    // Without -o, OutputPath stays empty and RejoinOutputPath picks the default path. For a
    // folder, that default is asked for with a request that has no output of its own, and only its
    // file name is kept and put into the folder.
    if (!o.output.empty()) {
        request.OutputPath = o.output;
        if (IsDirectory(o.output))
            request.OutputPath = FolderAsGiven(o.output) +
                                 ExtractFileName(RejoinOutputPath({o.firstPart, {}, false}));
    }
    // Planned here for the progress line and the messages; the engine itself gets the request, not
    // this plan. An error in planning is raised outside RunJob and is turned into a status by
    // Guarded.
    const RejoinPlan plan = PlanRejoin(request);
    const auto setUp = [&](TerminalPanel& panel) {
        std::int64_t total = 0;
        for (const std::int64_t size : plan.Parts.Sizes)
            total += size;
        panel.SetTotalBytes(total);
        // Part k is Paths[k - 1], as the numbers start at 1. The plan is captured by reference and
        // stays in scope until RunJob returns.
        panel.SetItemNames([&](std::size_t k) {
            return k <= plan.Parts.Paths.size() ? plan.Parts.Paths[k - 1] : std::string();
        });
    };
    return RunJob(
        console, common, JobSlot::Split, setUp,
        [&](TerminalJob& job) { return RejoinParts(request, job.slot); },
        [&](const JobResult& result) {
            // Needed because RunJob calls this also when a check failed, and the lines below would
            // then claim a file was rebuilt. RunJob goes on to print the check itself and takes
            // the status from ExitStatusFor.
            if (!result.FailedCheck.empty()) {
                console.Error(Shown(RejoinOutputPath(request)) +
                              " was not written: parts differ "
                              "from " +
                              Shown(plan.Parts.ManifestPath) + ".");
                return kExitCheckFailed;
            }
            const std::size_t n = plan.Parts.Paths.size();
            // An empty ManifestPath means the parts had no checksum list to compare with. The
            // message then names the list that would have been used, built with an empty folder so
            // that only its file name shows.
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

int RunJoin(const JoinOptions& options, const CommonOptions& common) {
    // Made outside Guarded's body, so that it still exists when an exception has left the body and
    // its message has to be printed. The other Run functions do the same.
    Console console(common.quiet);
    return Guarded(console, [&] { return Join(console, options, common); });
}

int RunList(const ListOptions& options, const CommonOptions& common) {
    Console console(common.quiet);
    // List takes no common options: it shows no progress line, and quiet has already gone into the
    // console.
    return Guarded(console, [&] { return List(console, options); });
}

int RunVerify(const VerifyOptions& options, const CommonOptions& common) {
    Console console(common.quiet);
    return Guarded(console, [&] { return Verify(console, options, common); });
}

int RunExtract(const ExtractOptions& options, const CommonOptions& common) {
    Console console(common.quiet);
    return Guarded(console, [&] { return Extract(console, options, common); });
}

int RunSplit(const SplitOptions& options, const CommonOptions& common) {
    Console console(common.quiet);
    return Guarded(console, [&] { return Split(console, options, common); });
}

int RunRejoin(const RejoinOptions& options, const CommonOptions& common) {
    Console console(common.quiet);
    return Guarded(console, [&] { return Rejoin(console, options, common); });
}

} // namespace trevo::cli
