/*
 * Turns the first part of a split back into the whole file in two stages, a plan and a copy job.
 * The plan works out names from the first part, collects numbered parts and manifest hashes in two
 * maps, compares them, and flattens them into the parallel lists of a PartSet. The job makes that
 * plan again at its start, then streams each part into a temporary output while digesting what the
 * manifest lists. The output gets its name after the copy is complete and any listed hashes agree,
 * and parts are deleted after that. An abort or a mismatch discards the temporary.
 */
#include "split/rejoin.h"

#include "app/progress_text.h"
#include "formats/digester.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "platform/temporaries.h"
#include "split/part_manifest.h"
#include "split/rejoin_scripts.h"
#include "split/split_engine.h"
#include "text/texts.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

namespace trevo {
namespace {

// A path as a message shows it: control characters escaped.
std::string Shown(const std::string& text) {
    // File names come from the disk and may hold line feeds or other control characters, which
    // would break up a one-line message.
    return EscapeControls(text);
}

// Parts (or their list) that do not match what the split made: nothing is written.
Refusal Damage(std::string message) {
    // The second field set to true marks damaged input. Refusals over the request itself or an
    // unreadable file leave it at its default.
    return Refusal{std::move(message), true};
}

// Gathers and checks the facts for one plan. The check methods share parts_, found_ and listed_,
// and each relies on what earlier ones stored there, so an instance serves a single Make().
class PlanMaker {
  public:
    explicit PlanMaker(const RejoinRequest& request) : r_(request) {}

    // Check() fills parts_ as it goes, so it has to run before the move. On a refusal the PartSet
    // is still handed over, filled only as far as the checks got.
    RejoinPlan Make() {
        RejoinPlan plan;
        plan.Refused = Check();
        plan.Parts = std::move(parts_);
        return plan;
    }

  private:
    // Spells a part's name from its number, so that a message can also name a part that is not on
    // the disk.
    std::string PartName(std::int64_t number) const {
        return SplitPartName(parts_.WholeName, number, width_);
    }

    // The order matters: the width is needed to recognise part names, the found and listed numbers
    // must both be known before they are compared, and the sizes are judged once the list is known
    // to have no gaps. The first refusal ends the checks.
    std::optional<Refusal> Check() {
        const std::string& first = r_.FirstPart;
        if (first.empty())
            return Refusal{"Please name the first part of a split (FILE.001)."};
        const std::string name = ExtractFileName(first);
        // A split into more than 999 parts numbers them with more digits: FILE.0001.
        width_ = FirstPartWidth(name);
        if (width_ == 0)
            return Refusal{Shown(first) + " is not the first part of a split: its name does not "
                                          "end in .001."};
        parts_.Folder = ExtractFilePath(first);
        // Cuts the dot and the digits: "FILE.0001" has 9 characters and width 4, so 9 - 1 - 4
        // leaves the 4 of "FILE".
        parts_.WholeName = name.substr(0, name.size() - 1 - static_cast<std::size_t>(width_));
        try {
            File probe(first, File::Mode::Read); // the system's reason when it cannot be read
        } catch (const FileError& error) {
            if (error.IsDescriptorShortage())
                throw; // a failure of the job, not a reason to refuse it
            if (error.IsNotRegularFile())
                return Refusal{FormatTr(Rs::not_a_regular_file, Shown(first))};
            return Refusal{Shown(error.what())};
        }
        if (auto refusal = FindParts())
            return refusal;
        if (auto refusal = ReadManifest())
            return refusal;
        if (auto refusal = CheckNumbers())
            return refusal;
        if (auto refusal = CheckSizes())
            return refusal;
        return CheckOutput();
    }

    // Every file of the folder that is one of the parts by its name.
    std::optional<Refusal> FindParts() {
        // An empty folder text means the current folder, which the iterator needs as ".". The
        // stored paths are still built from the empty text, so they gain no "./".
        const std::string folder = parts_.Folder.empty() ? "." : parts_.Folder;
        std::error_code ec;
        std::filesystem::directory_iterator it(ToPath(folder), ec);
        // The error code is tested on each round and again after the loop, so a listing that
        // breaks off halfway is refused with the system's reason instead of showing up as missing
        // parts.
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const std::string fileName = PathToUtf8(it->path().filename());
            // A number of 0 means the name is not one of the parts. The map sorts by number, so
            // the order in which the folder lists its files does not matter.
            if (const std::int64_t number = SplitPartNumber(parts_.WholeName, fileName, width_))
                found_[number] = parts_.Folder + fileName;
        }
        if (ec)
            return Refusal{Shown(folder) + ": " + ec.message()};
        return std::nullopt;
    }

    // Having no manifest is allowed: ManifestPath stays empty, and the later steps take that as
    // the sign that there is nothing to compare.
    std::optional<Refusal> ReadManifest() {
        const std::string path = PartManifestPath(parts_.Folder, parts_.WholeName);
        if (!PathExists(path))
            return std::nullopt;
        // Something of that name that is not a regular file, such as a folder, is refused.
        // Treating it as absent would let the rejoin run unchecked.
        if (!FileExists(path))
            return Refusal{FormatTr(Rs::not_a_regular_file, Shown(path))};
        parts_.ManifestPath = path;
        std::string text;
        try {
            text = ReadWholeFile(path);
        } catch (const FileError& error) {
            if (error.IsDescriptorShortage())
                throw;
            return Refusal{Shown(error.what())};
        }
        std::size_t badLine = 0;
        auto entries = ParseManifest(text, &badLine);
        if (!entries)
            return Damage(Shown(path) + ": line " + std::to_string(badLine) +
                          " is not a line of md5sum's format.");
        // Lines for other files are skipped. When a name is listed twice, the later line's hash
        // replaces the earlier one.
        for (ManifestEntry& e : *entries) {
            if (const std::int64_t number = SplitPartNumber(parts_.WholeName, e.Name, width_))
                listed_[number] = std::move(e.Hash);
            else if (e.Name == parts_.WholeName)
                parts_.WholeHash = std::move(e.Hash);
        }
        return std::nullopt;
    }

    // Requires the numbers from 1 up to the highest found or listed to be complete, then turns the
    // maps into lists.
    std::optional<Refusal> CheckNumbers() {
        const std::int64_t lastFound = found_.empty() ? 0 : found_.rbegin()->first;
        const std::int64_t lastListed = listed_.empty() ? 0 : listed_.rbegin()->first;
        const std::string manifestName = ExtractFileName(parts_.ManifestPath);
        // Going up to the larger of the two maxima catches gaps and lost tails alike. With 1, 2
        // and 4 found, 3 is missing and the message names the last part found; with 1 and 2 found
        // but 3 listed, i = 3 is past lastFound and the message cites the manifest.
        for (std::int64_t i = 1; i <= std::max(lastFound, lastListed); ++i) {
            if (found_.count(i) == 0)
                return Damage("Part " + Shown(PartName(i)) + " is missing" +
                              (i > lastFound ? "; " + Shown(manifestName) + " lists " +
                                                   std::to_string(lastListed) + " parts."
                                             : "; the parts found go up to " +
                                                   Shown(PartName(lastFound)) + "."));
            if (!parts_.ManifestPath.empty() && listed_.count(i) == 0)
                return Damage("Part " + Shown(PartName(i)) + " is not listed in " +
                              Shown(manifestName) + ".");
        }
        // The map is walked in ascending order, so Paths, Sizes and PartHashes (when there is a
        // manifest) run in parallel, with part k at index k - 1. DoWork and Check depend on this.
        for (const auto& [number, path] : found_) {
            const std::int64_t size = FileSizeOf(path);
            if (size < 0)
                return Refusal{FormatTr(Rs::not_a_regular_file, Shown(path))};
            parts_.Paths.push_back(path);
            parts_.Sizes.push_back(size);
            // The loop above has made sure that the number is listed, so operator[] finds a hash
            // here and does not insert an empty one.
            if (!parts_.ManifestPath.empty())
                parts_.PartHashes.push_back(listed_[number]);
        }
        return std::nullopt;
    }

    // Parts as a split makes them: all as large as the first up to the one that reaches the
    // end of the file, which may be shorter; the ones after it (a split into more parts than
    // the bytes fill) are empty.
    std::optional<Refusal> CheckSizes() {
        const auto& sizes = parts_.Sizes;
        const std::size_t count = sizes.size();
        const std::string firstText =
            std::to_string(sizes.front()) + " bytes of " + Shown(PartName(1));
        std::size_t shortPart = 0; // the first part shorter than the first part, from 1
        // Sizes 100, 100, 40, 0 pass: part 3 becomes shortPart and the empty part 4 may follow it.
        // With 100, 40, 100 the third part holds bytes after the short part 2, so part 2 is
        // reported.
        for (std::size_t i = 2; i <= count; ++i) {
            const std::int64_t size = sizes[i - 1];
            const std::string sizeText = Shown(PartName(static_cast<std::int64_t>(i))) + " holds " +
                                         std::to_string(size) + " bytes";
            if (size > sizes.front())
                return Damage((i == count ? "The last part " : "Part ") + sizeText +
                              ", more than the " + firstText + ".");
            if (shortPart != 0 && size > 0) {
                const std::int64_t shortSize = sizes[shortPart - 1];
                return Damage("Part " + Shown(PartName(static_cast<std::int64_t>(shortPart))) +
                              " holds " + std::to_string(shortSize) + " bytes, fewer than the " +
                              firstText + ", and is not the last part.");
            }
            // Set after the test above, so that the short part is not held against itself. Only
            // the first one is kept, since it is the one the message names.
            if (shortPart == 0 && size < sizes.front())
                shortPart = i;
        }
        return std::nullopt;
    }

    // Runs last because it needs the final list of paths. Committing over a part or the manifest
    // would replace one of the job's own inputs.
    std::optional<Refusal> CheckOutput() {
        const std::string output = RejoinOutputPath(r_);
        for (const std::string& part : parts_.Paths)
            if (SamePath(output, part))
                return Refusal{FormatTr(Rs::output_is_input, Shown(output))};
        if (!parts_.ManifestPath.empty() && SamePath(output, parts_.ManifestPath))
            return Refusal{FormatTr(Rs::output_is_input, Shown(output))};
        // Settled before any copying, so that a request to delete parts does not end with a
        // rebuilt file and a refused removal.
        if (r_.DeleteParts && parts_.ManifestPath.empty())
            return Refusal{"The parts are removed only after the rebuilt file has passed its "
                           "check against " +
                           Shown(PartManifestPath(parts_.Folder, parts_.WholeName)) +
                           ", and there is none. Nothing was written."};
        return std::nullopt;
    }

    // A reference, not a copy: the request has to outlive this object.
    const RejoinRequest& r_;
    PartSet parts_;
    int width_ = 3; // digits of every part number, from the first part's name
    std::map<std::int64_t, std::string> found_;  // part number: path
    std::map<std::int64_t, std::string> listed_; // part number: hash text in the manifest
};

// The copy job. CheckStart fills parts_, which DoWork, Check and DeleteParts then read.
class Rejoiner final : public Job {
  public:
    Rejoiner(const RejoinRequest& request, JobProgress& progress) : Job(progress), r_(request) {}

  private:
    // Plans afresh, so the job works from the folder as it is now and not from a plan the caller
    // made earlier.
    std::optional<Refusal> CheckStart() override {
        RejoinPlan plan = PlanRejoin(r_);
        parts_ = std::move(plan.Parts);
        return plan.Refused;
    }

    // Lets go of both files without raising anything. Discarding the output leaves whatever
    // already bears the final name untouched.
    void CloseQuietly() noexcept override {
        part_.CloseQuietly();
        output_.Discard();
    }

    void DoWork() override {
        const std::size_t n = parts_.Paths.size();
        // Temporaries of jobs here that were killed go; those of running jobs stay.
        RemoveTemporariesOfEndedProcesses(ExtractFilePath(RejoinOutputPath(r_)));
        // The rebuilt file holds the bytes of every part: it is no more open than any of them.
        std::uint32_t modeLimit = kAnyMode;
        // Each AND can only take bits away: limits of 0644 and 0600 leave 0600, so the strictest
        // part decides.
        for (const std::string& path : parts_.Paths)
            modeLimit &= ModeLimitOf(path);
        output_.Create(RejoinOutputPath(r_), modeLimit);
        std::vector<char> buffer(kCopyBlockSize);
        // Only what FILE.md5 lists is digested: without it nothing is compared, so the bytes
        // need not pass through the program at all and the kernel copies them.
        const bool checkParts = !parts_.ManifestPath.empty();
        // WholeHash is filled only from a manifest, so checkWhole implies checkParts, and testing
        // checkParts alone before the comparison below covers both.
        const bool checkWhole = !parts_.WholeHash.empty();
        std::unique_ptr<Digester> whole, part;
        if (checkWhole)
            whole = MakeDigester(kStoredDigest);
        if (checkParts)
            part = MakeDigester(kStoredDigest);
        std::vector<std::string> partHashes;
        SeeBytes seeBytes;
        if (checkWhole || checkParts)
            seeBytes = [&](const char* bytes, std::size_t count) {
                if (whole)
                    whole->Update(bytes, count);
                if (part)
                    part->Update(bytes, count);
            };
        progress_.SetBarRange(Bar::AllFiles, ClampToBar(static_cast<std::int64_t>(n)));
        progress_.SetBarPosition(Bar::AllFiles, 1);
        for (std::size_t k = 1; k <= n && !Aborted(); ++k) {
            const std::string& path = parts_.Paths[k - 1];
            const std::int64_t size = parts_.Sizes[k - 1];
            progress_.SetStatus("Rejoining part" + Numbered(static_cast<std::int64_t>(k),
                                                            static_cast<std::int64_t>(n)));
            progress_.SetBarRange(Bar::CurrentFile, BarBlocks(size));
            progress_.SetBarPosition(Bar::CurrentFile, 0);
            progress_.PumpEvents();
            part_.Open(path, File::Mode::Read);
            // Asks for exactly the size noted at the start. The progress callback answers false
            // once the job is aborted, which ends the copy early.
            const std::int64_t copied = CopyBytes(
                part_, output_.Stream(), size, buffer,
                [&](std::int64_t done) {
                    progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(done));
                    progress_.PumpEvents();
                    return !Aborted();
                },
                seeBytes);
            // A short copy is expected after an abort. Without one the part has shrunk since the
            // plan, and going on would join the next part at the wrong offset.
            if (copied < size && !Aborted())
                throw FileError(path, "the part changed while it was being read: it ended "
                                      "before the " +
                                          std::to_string(size) + " bytes it had at the start");
            part_.Close();
            // One digester serves all the parts in turn, so its text is taken here, before the
            // next part's bytes reach it. The whole file's digester runs on across the parts.
            if (part)
                partHashes.push_back(part->FinalText());
            progress_.StepBar(Bar::AllFiles);
        }
        // Asked again after the loop, because an abort can also arrive during the last part, when
        // every byte has been copied.
        if (Aborted()) {
            output_.Discard();
            return;
        }
        // A mismatch is not raised as an error: Check has put it in the result, and the job ends
        // normally without an output.
        if (checkParts && !Check(partHashes, whole ? whole->FinalText() : std::string())) {
            output_.Discard();
            return;
        }
        // The parts are deleted last, so an exception while the output gets its name leaves them
        // in place.
        output_.Commit();
        Committed();
        if (r_.DeleteParts)
            DeleteParts();
    }

    // Compares the digests with the manifest's; names every part (and the whole file) that
    // differs in the result.
    bool Check(const std::vector<std::string>& partHashes, const std::string& wholeHash) {
        std::vector<std::string> bad;
        // The comparison is of exact text, which works because ParseManifest gives hashes back in
        // uppercase, the case the program's own digests use.
        for (std::size_t k = 1; k <= partHashes.size(); ++k)
            if (partHashes[k - 1] != parts_.PartHashes[k - 1])
                bad.push_back(Shown(ExtractFileName(parts_.Paths[k - 1])));
        const bool wholeListed = !parts_.WholeHash.empty();
        if (wholeListed && wholeHash != parts_.WholeHash)
            bad.push_back(Shown(parts_.WholeName));
        // The second argument is the number of files checked: 3 parts and a listed whole file make
        // 4.
        result_.FailedCheck = FailedCheckLine(bad, partHashes.size() + (wholeListed ? 1 : 0));
        return bad.empty();
    }

    // The output already has its name by now, so a part that cannot be deleted does not fail the
    // job; it only lowers the count, as in "Removed 2 of the 3 parts."
    void DeleteParts() {
        std::size_t removed = 0;
        for (const std::string& path : parts_.Paths)
            if (DeleteFileQuietly(path))
                ++removed;
        std::string note = "Removed " + std::to_string(removed) + " of the " +
                           std::to_string(parts_.Paths.size()) + " parts.";
        result_.Notes.push_back(std::move(note));
        // The checksum list the rebuild passed, and the scripts a split wrote for these very
        // parts, describe parts that are gone; a script that reads otherwise (edited, or
        // written for other parts) is not the split's and stays.
        const auto count = static_cast<std::int64_t>(parts_.Paths.size());
        std::vector<std::pair<std::string, std::optional<std::string>>> extras{
            {parts_.ManifestPath, std::nullopt},
            {PosixRejoinScriptPath(parts_.Folder, parts_.WholeName),
             PosixRejoinScript(parts_.WholeName, count)}};
        // The batch script has the whole file's hash written into it. Without that hash its text
        // cannot be made again for comparison, so the script is left alone.
        if (!parts_.WholeHash.empty())
            extras.emplace_back(WindowsRejoinScriptPath(parts_.Folder, parts_.WholeName),
                                WindowsRejoinScript(parts_.WholeName, count, parts_.WholeHash));
        std::vector<std::string> gone;
        // Deletion comes last in the chain, so gone holds just the files that were really removed.
        for (const auto& [path, bytes] : extras)
            if (FileExists(path) && (!bytes || IsFileWithBytes(path, *bytes)) &&
                DeleteFileQuietly(path))
                gone.push_back(Shown(ExtractFileName(path)));
        if (gone.empty())
            return;
        std::string names;
        // Three names read "a, b and c": i = 1 gets the comma and i = 2, the last, gets " and ".
        // Two names read "a and b".
        for (std::size_t i = 0; i < gone.size(); ++i)
            names += (i == 0 ? "" : i + 1 == gone.size() ? " and " : ", ") + gone[i];
        result_.Notes.push_back("Removed " + names + ".");
    }

    // Whether the regular file at path holds exactly bytes.
    static bool IsFileWithBytes(const std::string& path, const std::string& bytes) {
        // Comparing sizes first avoids reading a file that cannot match, however large it is.
        if (FileSizeOf(path) != static_cast<std::int64_t>(bytes.size()))
            return false;
        try {
            return ReadWholeFile(path, static_cast<std::int64_t>(bytes.size())) == bytes;
        } catch (const FileError&) {
            // A file that cannot be read counts as different, so it is kept.
            return false;
        }
    }

    const RejoinRequest& r_;
    PartSet parts_;
    // This and output_ are members, not locals of DoWork, so that CloseQuietly can still reach
    // them after an exception has left DoWork.
    File part_;
    OutputFile output_;
};

} // namespace

std::string RejoinOutputPath(const RejoinRequest& request) {
    if (!request.OutputPath.empty())
        return request.OutputPath;
    const std::string name = ExtractFileName(request.FirstPart);
    const int width = FirstPartWidth(name);
    // The cut covers the dot and the digits: "FILE.001" loses 1 + 3 characters and gives "FILE". A
    // name without a part number has width 0 and is kept whole, so the subtraction below cannot
    // wrap around.
    const std::size_t cut = width == 0 ? 0 : 1 + static_cast<std::size_t>(width);
    return ExtractFilePath(request.FirstPart) + name.substr(0, name.size() - cut);
}

// Only reads the disk, so it can be called to preview a rejoin. Each call starts with a new
// PlanMaker and keeps nothing from earlier ones.
RejoinPlan PlanRejoin(const RejoinRequest& request) {
    return PlanMaker(request).Make();
}

// The job keeps a reference to the request, which is enough because Run() finishes before this
// function returns.
JobResult RejoinParts(const RejoinRequest& request, JobProgress& progress) {
    Rejoiner rejoiner(request, progress);
    return rejoiner.Run();
}

} // namespace trevo
