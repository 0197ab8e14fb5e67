#include "split/split_engine.h"

#include "app/progress_text.h"
#include "formats/digester.h"
#include "formats/hash_file.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "platform/temporaries.h"
#include "split/part_manifest.h"
#include "split/rejoin_scripts.h"
#include "split/split_plan.h"
#include "text/texts.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace trevo {
namespace {

// The size of the input by name. A missing input has no size to plan with: opening it then
// raises the system's own reason (no such file, a folder, no permission).
std::int64_t MeasureInput(const std::string& path) {
    const std::int64_t size = FileSizeOf(path);
    if (size >= 0)
        return size;
    File probe(path, File::Mode::Read);
    return probe.Size(); // it appeared in the meantime
}

std::string PartPath(const SplitRequest& request, std::int64_t number, int width) {
    return request.OutputFolder + SplitPartName(request.InputPath, number, width);
}

// The part number that a file name in the output folder stands for, or 0 when the name is
// not one of this input's part names of that width.
std::int64_t PartNumberOf(const SplitRequest& request, const std::string& name, int width) {
    return SplitPartNumber(ExtractFileName(request.InputPath), name, width);
}

// The output that is the input file itself, or empty. Only a file that exists can be the
// input, so the folder is listed once instead of looking up every part name: a split into
// millions of parts starts as fast as one into three.
std::string OutputThatIsInput(const SplitRequest& request, const SplitLayout& layout) {
    if (request.WriteLog) {
        const std::string logPath = request.OutputFolder + kSplitLogName;
        if (SameFile(logPath, request.InputPath))
            return logPath;
    }
    const int width = PartNumberWidth(layout.PartCount);
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(ToPath(request.OutputFolder), ec)) {
        const std::int64_t number =
            PartNumberOf(request, PathToUtf8(entry.path().filename()), width);
        if (number == 0 || number > layout.PartCount)
            continue;
        const std::string path = PartPath(request, number, width);
        if (SameFile(path, request.InputPath))
            return path;
    }
    // A folder that cannot be listed holds nothing we could overwrite; creating the first
    // part there reports the folder's own error.
    return {};
}

// The start checks, and the plan of the parts when they pass.
std::optional<Refusal> CheckAndPlan(const SplitRequest& request, SplitLayout& layout) {
    if (request.InputPath.empty())
        return Refusal{Tr(Rs::please_load_a_split_file)};
    if (IsSpecialFile(request.InputPath))
        return Refusal{FormatTr(Rs::not_a_regular_file, request.InputPath)};
    std::int64_t size = 0;
    try {
        size = MeasureInput(request.InputPath);
    } catch (const FileError& error) {
        // A missing input (or a folder, or one that cannot be read): nothing to plan with.
        return Refusal{.Message = error.what(), .Logged = !error.IsDescriptorShortage()};
    }
    try {
        layout = PlanSplit(request, size);
    } catch (const std::exception& error) {
        // A request outside its ranges.
        return Refusal{error.what()};
    }
    if (const std::string output = OutputThatIsInput(request, layout); !output.empty())
        return Refusal{FormatTr(Rs::output_is_input, output)};
    return std::nullopt;
}

// A range of the input for a digest worker: read on the worker's thread through a file of
// its own, at its own offset, so that several parts and the whole file are hashed at once.
class InputRange final : public HashInput {
  public:
    InputRange(const std::string& path, std::int64_t offset, std::int64_t length)
        : file_(path, File::Mode::Read), at_(offset), left_(length) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(left_, static_cast<std::int64_t>(count)));
        if (want == 0)
            return 0;
        const std::size_t got = file_.ReadAt(buffer, want, at_);
        at_ += static_cast<std::int64_t>(got);
        left_ -= static_cast<std::int64_t>(got);
        return got;
    }
    std::optional<FileStamp> Stamp() const override { return file_.Stamp(); }

  private:
    File file_;
    std::int64_t at_, left_;
};

HashInputOpener RangeOpener(std::int64_t offset, std::int64_t length) {
    return [offset, length](const std::string& path) -> std::unique_ptr<HashInput> {
        return std::make_unique<InputRange>(path, offset, length);
    };
}

class Splitter final : public Job {
  public:
    Splitter(const SplitRequest& request, JobProgress& progress) : Job(progress), r_(request) {}

  private:
    std::optional<Refusal> CheckStart() override {
        auto refusal = CheckAndPlan(r_, layout_);
        width_ = PartNumberWidth(layout_.PartCount);
        return refusal;
    }

    std::optional<LogStart> LogOfRefusal() const override {
        if (!r_.WriteLog)
            return std::nullopt;
        return LogStart{r_.OutputFolder + kSplitLogName, Tr(Rs::start_splitting) + " " +
                                                             r_.InputPath + Tr(Rs::_into_) +
                                                             r_.OutputFolder};
    }

    void CloseQuietly() noexcept override {
        CancelDigests();
        input_.CloseQuietly();
        part_.Discard();
        pending_.Discard();
    }

    void DoWork() override {
        // A split of this file into this folder that was killed while it named its parts is
        // finished or undone before anything else happens here.
        RecoverInterruptedCommit(PartPath(r_, 1, width_));
        // Temporaries of jobs here that were killed go; those of running jobs stay.
        RemoveTemporariesOfEndedProcesses(r_.OutputFolder);
        if (r_.WriteLog) {
            log_.Open(r_.OutputFolder + kSplitLogName);
            log_.Write(Tr(Rs::start_splitting) + " " + r_.InputPath + Tr(Rs::_into_) +
                       r_.OutputFolder);
        }

        progress_.SetStatus(Tr(Rs::reading_file));
        log_.Write(Tr(Rs::reading_file));
        input_.Open(r_.InputPath, File::Mode::Read);
        // The parts, and the checksums and scripts that describe them, are no more open than
        // the file they come from.
        modeLimit_ = ModeLimitOf(input_);

        progress_.SetBarRange(Bar::AllFiles, ClampToBar(layout_.PartCount));
        progress_.SetBarPosition(Bar::AllFiles, 1);
        progress_.SetBarPosition(Bar::CurrentFile, 0);

        std::vector<char> buffer(static_cast<std::size_t>(std::clamp<std::int64_t>(
            layout_.PartSize, 1, static_cast<std::int64_t>(kCopyBlockSize))));
        // The digests: the whole file's, the one stream that cannot be split, on a worker of
        // its own from the start; each large part's on another worker as its copy begins,
        // read from the input beside the copy (which the kernel then makes without the
        // bytes passing through here); small parts' on this thread from the bytes copied.
        // At most as many part digests are under way as there are workers.
        std::unique_ptr<Digester> partDigest;
        SeeBytes seeBytes;
        const bool partsOnWorkers = layout_.PartSize >= kInlineHashBytes;
        if (WantsDigests()) {
            wholeTask_ = StartHash(r_.InputPath, RangeOpener(0, layout_.InputSize));
            if (!partsOnWorkers) {
                partDigest = MakeDigester(kStoredDigest);
                seeBytes = [&](const char* bytes, std::size_t count) {
                    partDigest->Update(bytes, count);
                };
            }
        }
        for (std::int64_t i = 1; i <= layout_.PartCount; ++i) {
            if (Aborted())
                break;
            progress_.PumpEvents();
            progress_.SetBarRange(Bar::CurrentFile, BarBlocks(layout_.PartSize));
            progress_.SetBarPosition(Bar::CurrentFile, 0);
            progress_.SetStatus(Tr(Rs::splitting_file) + Numbered(i, layout_.PartCount));

            const std::string name = SplitPartName(r_.InputPath, i, width_);
            log_.Write(Tr(Rs::start_splitting) + " " + name + Numbered(i, layout_.PartCount));
            part_.Create(r_.OutputFolder + name, modeLimit_);
            if (WantsDigests() && partsOnWorkers && !StartPartDigest(i))
                break;

            // Reads past the end of the input return fewer bytes or none: the part that
            // reaches the end is shorter and later parts stay empty.
            if (CopyWithProgress(input_, part_.Stream(), layout_.PartSize, buffer, seeBytes)
                    .aborted)
                break; // the parts written so far go with the pending ones
            // Every part waits under its temporary name until all are written.
            pending_.Add(part_);
            if (partDigest)
                digests_.Parts.push_back(partDigest->FinalText());
            else if (WantsDigests())
                parts_.back().copied = true;
            progress_.StepBar(Bar::AllFiles);
            log_.Write(Tr(Rs::_file_) + name + " " + Tr(Rs::splitted));
        }
        if (WantsDigests() && !Aborted())
            TakeDigests(0, true);
        input_.Close();
        if (Aborted()) {
            // An aborted split leaves no part of its own: an earlier split stays whole.
            CancelDigests();
            part_.Discard();
            pending_.Discard();
            return;
        }
        WriteExtras();
        Commit();
        if (r_.Digests)
            *r_.Digests = std::move(digests_);
    }

    bool WantsDigests() const { return r_.Digests || r_.Manifest || r_.Scripts; }

    // Hands part i's digest to the workers, first taking the oldest ones while as many are
    // under way as there are workers beside the whole file's; false when aborted meanwhile.
    bool StartPartDigest(std::int64_t i) {
        const std::size_t most = std::max(1u, HashWorkerCount() - 1);
        if (!TakeDigests(most - 1, false))
            return false;
        const std::int64_t offset = (i - 1) * layout_.PartSize;
        const std::int64_t length =
            std::clamp<std::int64_t>(layout_.InputSize - offset, 0, layout_.PartSize);
        parts_.push_back({StartHash(r_.InputPath, RangeOpener(offset, length)), length, false});
        return true;
    }

    // Waits for the digests of the parts copied, oldest first, until at most keep are left
    // under way (and, at the end, for the whole file's too), handling events. A digest must
    // be of the bytes the input had when it was opened. False when aborted meanwhile.
    bool TakeDigests(std::size_t keep, bool atTheEnd) {
        const FileStamp atOpen = input_.StampAtOpen();
        const auto waiting = [this] { return PumpUnlessAborted(); };
        const auto check = [&](const FileDigest& d, std::int64_t length) {
            if (d.Bytes != length || d.Before != atOpen || d.After != atOpen)
                throw FileError(r_.InputPath, "the file changed while it was being split");
        };
        while (parts_.size() > keep && parts_.front().copied) {
            const auto digest = WaitForDigest(*parts_.front().task, waiting);
            if (!digest)
                return false;
            check(*digest, parts_.front().length);
            digests_.Parts.push_back(digest->Hash);
            parts_.pop_front();
        }
        // The copies read the input too: it must still be as it was opened once all are done.
        if (atTheEnd && input_.Stamp() != atOpen)
            throw FileError(r_.InputPath, "the file changed while it was being split");
        if (atTheEnd && wholeTask_) {
            const auto digest = WaitForDigest(*wholeTask_, waiting);
            if (!digest)
                return false;
            check(*digest, layout_.InputSize);
            digests_.Whole = digest->Hash;
            wholeTask_.reset();
        }
        return true;
    }

    // Every digest under way stops after the block in hand; returns once each has let go of
    // the input.
    void CancelDigests() noexcept {
        std::vector<std::shared_ptr<HashTask>> tasks;
        if (wholeTask_)
            tasks.push_back(std::move(wholeTask_));
        for (PartDigest& p : parts_)
            tasks.push_back(std::move(p.task));
        parts_.clear();
        StopHashes(tasks);
    }

    // The checksum list and the scripts, written now and committed with the parts.
    void WriteExtras() {
        const std::string name = ExtractFileName(r_.InputPath);
        const std::vector<std::string> paths = SplitExtraPaths(r_);
        if (r_.Manifest || r_.Scripts) {
            std::vector<ManifestEntry> entries;
            for (std::int64_t i = 1; i <= layout_.PartCount; ++i)
                entries.push_back({SplitPartName(name, i, width_), digests_.Parts[i - 1]});
            entries.push_back({name, digests_.Whole});
            Pend(paths[0], FormatManifest(entries));
        }
        if (!r_.Scripts)
            return;
        Pend(paths[1], PosixRejoinScript(name, layout_.PartCount), true);
        if (const auto text = WindowsRejoinScript(name, layout_.PartCount, digests_.Whole))
            Pend(paths[2], *text);
        else
            result_.Notes.push_back(EscapeControls(paths[2]) +
                                    " was not written: a batch file cannot quote the name " +
                                    EscapeControls(name) + " (Windows allows no such name either)");
    }

    // A script (executable) may be run by whoever may read it.
    void Pend(const std::string& path, const std::string& bytes, bool executable = false) {
        OutputFile file;
        file.Create(path, modeLimit_);
        if (executable)
            file.MarkExecutable();
        file.Stream().Write(bytes.data(), bytes.size());
        pending_.Add(file);
        written_.push_back(path);
    }

    // All outputs take their names at once, in the folder's lock, which also keeps another
    // split from committing between this commit and the look at what it left beside it.
    void Commit() {
        std::map<int, std::vector<std::int64_t>> stale;
        {
            const FolderLock lock(r_.OutputFolder.empty() ? std::string(".") : r_.OutputFolder);
            pending_.Commit(lock);
            stale = StaleParts();
        }
        Committed();
        for (const auto& [width, numbers] : stale)
            Tell(StalePartsNote(numbers, width));
        for (const std::string& path : SplitExtraPaths(r_))
            if (std::find(written_.begin(), written_.end(), path) == written_.end() &&
                PathExists(path))
                Tell(FormatTr(Rs::stale_split_file, EscapeControls(ExtractFileName(path))));
    }

    // Parts whose files exist that an earlier split wrote, which this one neither wrote nor
    // removes, by the width of their numbers: those of this split's width numbered after its
    // last part, and every part of another width (a split into more, or fewer, than 999).
    std::map<int, std::vector<std::int64_t>> StaleParts() const {
        std::map<int, std::vector<std::int64_t>> stale;
        const std::string stem = ExtractFileName(r_.InputPath) + ".";
        std::error_code ec;
        const std::string folder = r_.OutputFolder.empty() ? "." : r_.OutputFolder;
        for (std::filesystem::directory_iterator it(ToPath(folder), ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            const std::string name = PathToUtf8(it->path().filename());
            if (!name.starts_with(stem))
                continue;
            std::error_code kindError;
            if (it->is_directory(kindError))
                continue;
            // Three digits, or as many as the number has when more.
            const int width = std::max(3, static_cast<int>(name.size() - stem.size()));
            const std::int64_t number = PartNumberOf(r_, name, width);
            if (number > 0 && (width != width_ || number > layout_.PartCount))
                stale[width].push_back(number);
        }
        for (auto& [width, numbers] : stale)
            std::sort(numbers.begin(), numbers.end());
        return stale;
    }

    std::string StalePartsNote(const std::vector<std::int64_t>& stale, int width) const {
        if (stale.empty())
            return {};
        const std::string first = SplitPartName(r_.InputPath, stale.front(), width);
        if (stale.size() == 1)
            return FormatTr(Rs::stale_part_remains, EscapeControls(first));
        return FormatTr(Rs::stale_parts_remain, EscapeControls(first),
                        EscapeControls(SplitPartName(r_.InputPath, stale.back(), width)));
    }

    // A note for the result and the log.
    void Tell(const std::string& note) {
        if (note.empty())
            return;
        log_.Write(note);
        result_.Notes.push_back(note);
    }

    const SplitRequest& r_;
    SplitLayout layout_;
    int width_ = 3; // digits of every part number
    File input_;
    std::uint32_t modeLimit_ = kAnyMode; // for every output, from the input
    OutputFile part_;
    PendingOutputs pending_;
    SplitDigests digests_;
    // The digests under way on the workers: the whole file's, and the parts' in order.
    struct PartDigest {
        std::shared_ptr<HashTask> task;
        std::int64_t length;
        bool copied; // the part's copy is done
    };
    std::shared_ptr<HashTask> wholeTask_;
    std::deque<PartDigest> parts_;
    std::vector<std::string> written_; // the extras this split writes
};

} // namespace

SplitLayout PlanSplit(const SplitRequest& request, std::int64_t inputSize) {
    if (inputSize < 0)
        throw std::invalid_argument("split: negative input size");
    SplitLayout layout;
    layout.InputSize = inputSize;
    if (request.Mode == SplitMode::IntoParts) {
        if (request.PartsWanted < 1)
            throw std::invalid_argument("split: fewer than one part wanted");
        layout.PartSize = CeilDiv(inputSize, request.PartsWanted);
        layout.PartCount = request.PartsWanted;
    } else {
        if (request.SizeValue < 1 || request.UnitBytes < 1 ||
            request.UnitBytes > std::numeric_limits<std::int64_t>::max() / request.SizeValue)
            throw std::invalid_argument("split: part size out of range");
        layout.PartSize = request.UnitBytes * request.SizeValue;
        layout.PartCount = CeilDiv(inputSize, layout.PartSize);
    }
    return layout;
}

int PartNumberWidth(std::int64_t partCount) {
    return std::max(3,
                    static_cast<int>(std::to_string(std::max<std::int64_t>(partCount, 0)).size()));
}

std::string SplitPartName(std::string_view inputPath, std::int64_t number, int width) {
    std::string digits = std::to_string(number);
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return ExtractFileName(inputPath) + "." + digits;
}

std::int64_t SplitPartNumber(std::string_view inputName, std::string_view fileName, int width) {
    const std::string stem = std::string(inputName) + ".";
    if (fileName.size() <= stem.size() || fileName.compare(0, stem.size(), stem) != 0)
        return 0;
    const std::string digits(fileName.substr(stem.size()));
    if (!IsAllDigits(digits) || digits.size() > 18)
        return 0;
    const std::int64_t number = std::stoll(digits);
    return number > 0 && SplitPartName(inputName, number, width) == fileName ? number : 0;
}

int FirstPartWidth(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return 0;
    const std::string_view digits = fileName.substr(dot + 1);
    if (digits.size() < 3 || digits.size() > 18 || !IsAllDigits(digits) || digits.back() != '1' ||
        digits.find_first_not_of('0') != digits.size() - 1)
        return 0;
    return static_cast<int>(digits.size());
}

std::vector<std::string> SplitExtraPaths(const SplitRequest& request) {
    const std::string name = ExtractFileName(request.InputPath);
    return {PartManifestPath(request.OutputFolder, name),
            PosixRejoinScriptPath(request.OutputFolder, name),
            WindowsRejoinScriptPath(request.OutputFolder, name)};
}

std::optional<Refusal> CheckSplitStart(const SplitRequest& request) {
    SplitLayout layout;
    return CheckAndPlan(request, layout);
}

JobResult SplitPlainFile(const SplitRequest& request, JobProgress& progress) {
    Splitter splitter(request, progress);
    return splitter.Run();
}

} // namespace trevo
