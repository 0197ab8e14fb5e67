#include "extract/extract_engine.h"

#include "app/progress_text.h"
#include "extract/lofix_reader.h"
#include "formats/digester.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "platform/system_info.h"
#include "platform/temporaries.h"
#include "platform/threads.h"
#include "text/texts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace trevo {
namespace {

// The file name part of a stored name: what follows its last "/" or "\".
std::string_view WithoutFolder(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// A stored name as a message shows it: control characters escaped, quoted when blank.
std::string ShownStoredName(std::size_t k, const std::string& name) {
    return "[" + std::to_string(k) + "]" + QuotedIfBlank(EscapeControls(WithoutFolder(name)));
}

// The name of entry k's target, and whether it had to be shortened to fit the file system.
// With original names the number in front is left out.
std::string TargetFileName(std::size_t k, const std::string& name, bool originalNames,
                           bool* shortened) {
    const std::string prefix = originalNames ? std::string() : "[" + std::to_string(k) + "]";
    const std::string base = ReplaceControls(WithoutFolder(name));
    std::string full = prefix + base;
    if (shortened)
        *shortened = full.size() > kMaxFileNameBytes;
    if (full.size() > kMaxFileNameBytes) {
        // Keep the number in front and the extension at the end, so the file still sorts
        // and opens as it would have; cut the middle on a character boundary.
        std::string ext = ExtractFileExt(base);
        if (ext.size() > 32 || prefix.size() + ext.size() >= kMaxFileNameBytes)
            ext.clear();
        const std::string_view stem(base.data(), base.size() - ext.size());
        full = prefix + std::string(CutUtf8(stem, kMaxFileNameBytes - prefix.size() - ext.size())) +
               ext;
    }
    return NativeSafeFileName(full);
}

// The name entry k is written under, without the number in front: the stored name unless it
// had to change (folder parts dropped, control characters replaced, cut to fit the file
// system, made a name this system allows).
std::string WrittenName(std::size_t k, const std::string& name, bool originalNames) {
    std::string file = TargetFileName(k, name, originalNames, nullptr);
    const std::string prefix = "[" + std::to_string(k) + "]";
    if (!originalNames && file.starts_with(prefix))
        file.erase(0, prefix.size());
    return file;
}

// Writes the targets on threads of their own, ahead of the engine, which takes them in the
// order of the index and gives each its name in its turn (so that an abort or a failure
// names nothing after the entry in hand: a target that was written ahead and not taken goes
// with its handle, or as a temporary). Each writer reads its entry's bytes from the data file
// at the entry's offset; a target whose digest is to be checked and whose bytes fit in one
// block is read into memory once, hashed there and written from there, so that it need not
// be read back. A target of more than one block is only started when it is the engine's next
// one: large targets are written one at a time, small ones beside them.
class TargetWriters {
  public:
    // What the engine tells of entry k (from 1) on a writer's thread: the target's path,
    // the bytes the index promises, whether a digest of the target will be checked.
    struct Plan {
        std::string path;
        bool digest = false;
        std::uint32_t modeLimit = kAnyMode; // see OutputFile::Create
    };
    using PlanOf = std::function<Plan(std::size_t k)>;
    using PromisedOf = std::function<std::int64_t(std::size_t k)>;

    // One entry's target as the engine takes it.
    struct Target {
        OutputFile output;
        std::int64_t want = 0;   // the bytes the data file was asked for
        std::int64_t copied = 0; // the bytes written
        std::optional<std::string> digest;
        std::exception_ptr error; // creating, reading or writing failed
        std::atomic<std::int64_t> progress{0};
        std::size_t entry = 0;
        bool done = false;
        std::uint64_t finished = 0; // how many targets the writers had finished with this one
    };

    TargetWriters(File& data, std::int64_t dataLeft, std::size_t count, PromisedOf promised,
                  PlanOf plan)
        : data_(data), dataLeft_(dataLeft), count_(count), promised_(std::move(promised)),
          plan_(std::move(plan)), ahead_(AheadFor(OpenFileLimit())) {
        for (auto& target : targets_)
            target = std::make_unique<Target>();
    }
    ~TargetWriters() { Stop(); }
    TargetWriters(const TargetWriters&) = delete;
    TargetWriters& operator=(const TargetWriters&) = delete;

    void Start() {
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kWriters);
        // A writer the system refuses fails the job; those started are stopped first.
        try {
            for (unsigned i = 0; i < threads; ++i)
                threads_.push_back(StartThread(ThreadRole::Writer, [this] { Run(); }));
        } catch (...) {
            Stop();
            throw;
        }
    }

    // Stops the writers after the block in hand and removes every target not taken.
    void Stop() noexcept {
        {
            std::lock_guard lock(mutex_);
            stop_.store(true, std::memory_order_relaxed);
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        for (auto& target : targets_)
            target->output.Discard();
    }

    // Entry k once written (or failed), waiting at most interval; nullptr when not yet. The
    // engine may commit the target's output; it is the engine's until Release(k).
    Target* Wait(std::size_t k, std::chrono::milliseconds interval) {
        Target& target = Slot(k);
        std::unique_lock lock(mutex_);
        waitingFor_ = k;
        const bool done =
            done_.wait_for(lock, interval, [&] { return target.entry == k && target.done; });
        waitingFor_ = 0;
        return done ? &target : nullptr;
    }
    // Waits, at most interval, until the writers have written half the targets they may
    // write ahead of the engine, or all they can; true once they have. The targets written
    // by then wait for the disk together, while the writers go on with the other half.
    bool WaitForFlushPoint(std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex_);
        waitingForIdle_ = true;
        const bool ready = done_.wait_for(lock, interval, [&] {
            // Every entry before the engine's next one is finished, so the rest of the
            // finished ones lie ahead of it.
            if (finished_ + 1 - taken_ >= std::max<std::size_t>(ahead_ / 2, 1))
                return true;
            if (busy_ == 0 && !MayBegin())
                return true;
            // Writers that wait for room are woken only once half the entries ahead are
            // free (see Release); here they are to fill what room there is.
            if (idle_ > 0 && MayBegin())
                wake_.notify_all();
            return false;
        });
        waitingForIdle_ = false;
        return ready;
    }
    // How many targets the writers have finished: every one whose finished count is at most
    // this has all its bytes written.
    std::uint64_t Finished() {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    // The bytes of entry k written so far (0 before it is begun).
    std::int64_t Progress(std::size_t k) {
        Target& target = Slot(k);
        std::lock_guard lock(mutex_);
        return target.entry == k ? target.progress.load(std::memory_order_relaxed) : 0;
    }
    // The engine is done with entry k; what it left of the target is removed.
    void Release(std::size_t k) {
        Slot(k).output.Discard();
        bool wake;
        {
            std::lock_guard lock(mutex_);
            taken_ = k + 1;
            // Writers that wait for room are woken once half the entries ahead are free,
            // not for every entry taken.
            wake = idle_ > 0 && next_ <= taken_ + ahead_ / 2;
        }
        if (wake)
            wake_.notify_all();
    }

  private:
    // How many entries the writers may be ahead of the engine, and how many write at once.
    // Small targets wait for the disk together (see Extraction::Flush): the further ahead the
    // writers are, the more of them share one wait, and the writers write the next half
    // while the disk takes the first. With 32 ahead the waits for 5000 small files took four
    // times as long as tar and sync; with 256 and no writing during a wait about as long;
    // with 512 and the halves overlapped 0.85-0.9 of it (1024 gained nothing more).
    static constexpr std::size_t kAhead = 512;
    static constexpr unsigned kWriters = 2;

    // Each entry ahead holds its target open: under a low limit on open files (ulimit -n)
    // the writers keep to an eighth of it, which leaves room for the data file, the log,
    // the targets being read back for their digests and the front end's own files.
    static std::size_t AheadFor(std::int64_t openFileLimit) {
        return static_cast<std::size_t>(
            std::clamp<std::int64_t>(openFileLimit / 8, 1, static_cast<std::int64_t>(kAhead)));
    }

    Target& Slot(std::size_t k) { return *targets_[k % kAhead]; }

    // Whether entry next_ may be begun now.
    bool MayBegin() const {
        if (next_ > count_)
            return false;
        if (next_ == taken_)
            return true;
        return next_ < taken_ + ahead_ &&
               std::min(std::max<std::int64_t>(promised_(next_), 0), dataLeft_) < kInlineHashBytes;
    }

    void Run() {
        std::vector<char> buffer(kCopyBlockSize);
        std::unique_ptr<Digester> digester;
        while (true) {
            std::size_t k;
            std::int64_t offset, want;
            Target* target;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                wake_.wait(lock, [&] { return stop_ || next_ > count_ || MayBegin(); });
                --idle_;
                if (stop_ || next_ > count_)
                    return;
                k = next_++;
                ++busy_;
                want = std::min(std::max<std::int64_t>(promised_(k), 0), dataLeft_);
                offset = offset_;
                offset_ += want;
                dataLeft_ -= want;
                target = &Slot(k);
                target->entry = k;
                target->done = false;
                target->want = want;
                target->copied = 0;
                target->digest.reset();
                target->error = nullptr;
                target->progress.store(0, std::memory_order_relaxed);
            }
            try {
                const Plan plan = plan_(k);
                target->output.Create(plan.path, plan.modeLimit);
                File& out = target->output.Stream();
                if (plan.digest && want < kInlineHashBytes) {
                    const std::size_t got =
                        data_.ReadAt(buffer.data(), static_cast<std::size_t>(want), offset);
                    if (!digester)
                        digester = MakeDigester(kStoredDigest);
                    digester->Update(buffer.data(), got);
                    target->digest = digester->FinalText();
                    out.Write(buffer.data(), got);
                    target->copied = static_cast<std::int64_t>(got);
                } else if (want > 0) {
                    target->copied =
                        CopyBytesAt(data_, offset, out, want, buffer, [&](std::int64_t done) {
                            target->progress.store(done, std::memory_order_relaxed);
                            return !stop_.load(std::memory_order_relaxed);
                        });
                }
            } catch (...) {
                target->output.Discard();
                target->error = std::current_exception();
            }
            bool wanted;
            {
                std::lock_guard lock(mutex_);
                target->done = true;
                target->finished = ++finished_;
                --busy_;
                wanted = waitingFor_ == k || waitingForIdle_;
            }
            if (wanted)
                done_.notify_all();
        }
    }

    File& data_;
    std::int64_t offset_ = 0;
    std::int64_t dataLeft_;
    const std::size_t count_;
    const PromisedOf promised_;
    const PlanOf plan_;
    const std::size_t ahead_; // at most kAhead
    std::unique_ptr<Target> targets_[kAhead];
    std::mutex mutex_;
    std::condition_variable wake_; // for the writers
    std::condition_variable done_; // for the engine
    std::size_t next_ = 1;         // the next entry to begin
    std::size_t taken_ = 1;        // the engine's next entry
    std::size_t waitingFor_ = 0;   // the entry the engine waits for, if any
    std::uint64_t finished_ = 0;   // targets finished, in the order they were
    unsigned idle_ = 0;            // writers waiting for room
    unsigned busy_ = 0;            // writers writing a target
    bool waitingForIdle_ = false;  // the engine waits until the writers can do no more
    // Set under the lock, so that a writer waiting for room sees it; read without it after
    // every block.
    std::atomic_bool stop_{false};
    std::vector<std::thread> threads_;
};

class Extraction final : public Job {
  public:
    Extraction(const ExtractRequest& request, JobProgress& progress, ExtractReport& report)
        : Job(progress), r_(request), report_(report) {}
    ~Extraction() override { CancelDigests(); }

  private:
    std::optional<Refusal> CheckStart() override;
    std::optional<LogStart> LogOfRefusal() const override {
        if (!r_.WriteLog)
            return std::nullopt;
        return LogStart{ExtractionLogPath(r_.OutputFolder),
                        Tr(Rs::start_extracting) + r_.Path + Tr(Rs::_into_) + r_.OutputFolder};
    }
    void DoWork() override;
    void CloseQuietly() noexcept override {
        CancelDigests();
        if (writers_)
            writers_->Stop();
        data_.CloseQuietly();
    }
    void CancelDigests() noexcept { CancelHashes(digests_); }

    // Entry k's name as the report and the log show it: the name it is written under (which
    // is the stored one unless that had to change), escaped, quoted when blank.
    std::string ShownName(std::size_t k) const {
        return QuotedIfBlank(
            EscapeControls(WrittenName(k, entries_[k - 1].NameText(), r_.OriginalNames)));
    }
    // The same with the number in front, as the summary and the notes name an entry.
    std::string ShownTarget(std::size_t k) const {
        return "[" + std::to_string(k) + "]" + ShownName(k);
    }

    // A line for the report and, when written, the log.
    void Tell(const std::string& line) {
        report_.AddInfoLine(line);
        log_.Write(line);
    }
    // A warning for the report and, when written, the log.
    void Warn(const std::string& line) {
        report_.AddWarning(line);
        log_.Write(line);
    }
    void ExtractEntry(std::size_t k);
    // Entry k's target from the writers, the bar following its bytes; nullptr when the job
    // was aborted first.
    TargetWriters::Target* WaitForTarget(std::size_t k, std::int64_t want);
    // An entry whose target the file system refused by its name: said, counted, skipped.
    void NotWritten(std::size_t k, const FileError& error);
    // Makes the target's bytes reach the disk before it takes its name: one flush of the file
    // system serves every target finished so far, so that the system writes many small ones
    // together and the job waits once for them. False when the job was aborted meanwhile.
    bool Flush(TargetWriters::Target& target);
    void CheckHashes();
    void Summarize(bool damaged);

    const ExtractRequest& r_;
    ExtractReport& report_;

    File data_;
    // The index as the start checks read it, which the job then works from.
    std::vector<TFileIndex> entries_;
    bool indexDamaged_ = false;
    bool indexAborted_ = false;     // the reading was stopped by an abort
    std::exception_ptr indexError_; // the reading failed: the job says so in its course
    std::vector<bool> written_;
    std::vector<std::int64_t> sizes_; // the bytes written into each target
    std::vector<bool> failed_;
    // The digests of large targets, started on the workers as soon as each target is whole,
    // so that they are read back while the next targets are written.
    std::vector<std::shared_ptr<HashTask>> digests_;
    // The digests of small targets, taken from the bytes written.
    std::vector<std::string> writtenDigests_;
    // Bytes of the data area not yet taken. A LOFx's data area ends where its index
    // begins, so index bytes never end up in a target.
    std::int64_t dataLeft_ = std::numeric_limits<std::int64_t>::max();
    std::optional<FileSystemFlush> flush_;
    std::uint64_t flushedUpTo_ = 0; // targets finished before the last flush began
    // Declared after the data file they read, so that they are stopped before it goes.
    std::optional<TargetWriters> writers_;
};

void Extraction::DoWork() {
    report_.ClearInfo();
    // Temporaries of jobs here that were killed go; those of running jobs stay.
    RemoveTemporariesOfEndedProcesses(r_.OutputFolder);
    if (r_.WriteLog) {
        log_.Open(ExtractionLogPath(r_.OutputFolder));
        log_.Write(Tr(Rs::start_extracting) + r_.Path + Tr(Rs::_into_) + r_.OutputFolder);
    }

    const ContainerKind kind = KindOfPath(r_.Path);
    const bool lofi = kind == ContainerKind::Lofi;
    // The start checks read the index, with this status shown.
    log_.Write(Tr(lofi ? Rs::reading_lofi : Rs::reading_lofx));
    if (indexError_)
        std::rethrow_exception(indexError_);
    // An abort stopped the reading: it did not end.
    if (indexAborted_)
        return;
    const bool damaged = indexDamaged_;
    log_.Write(Tr(lofi ? Rs::ended_reading_lofi : Rs::ended_reading_lofx));
    // A damaged index ends the list early (or lost entries whose bytes the data still
    // holds); the entries read are extracted.
    if (damaged)
        Warn(DamagedIndexLine(entries_.size()));

    if (Aborted())
        return;
    data_.Open(DataFileOf(r_.Path), File::Mode::Read);
    // The targets hold bytes of the data file: none is more open than it.
    const std::uint32_t modeLimit = ModeLimitOf(data_);
    if (kind == ContainerKind::Lofx) {
        dataLeft_ = LocateIndex(data_, kind).start;
        data_.Seek(0);
    }
    const std::size_t n = entries_.size();
    written_.assign(n, false);
    sizes_.assign(n, 0);
    failed_.assign(n, false);
    digests_.assign(n, nullptr);
    // Without the check no digest is taken: a set of a million entries holds no list for them.
    writtenDigests_.assign(r_.CheckHashes ? n : 0, std::string());
    progress_.SetBarRange(Bar::AllFiles, ClampToBar(static_cast<std::int64_t>(n)));
    progress_.SetBarPosition(Bar::AllFiles, 1);
    progress_.SetBarPosition(Bar::CurrentFile, 0);
    // Opened before any target is written, so that its flushes report a write of any of them
    // that failed.
    if (SyncOutputs())
        flush_.emplace(r_.OutputFolder);
    writers_.emplace(
        data_, dataLeft_, n, [this](std::size_t k) { return entries_[k - 1].FileSize; },
        [this, modeLimit](std::size_t k) {
            const TFileIndex& entry = entries_[k - 1];
            return TargetWriters::Plan{
                r_.OutputFolder + TargetFileName(k, entry.NameText(), r_.OriginalNames, nullptr),
                r_.CheckHashes && entry.HashText() != kNoHash, modeLimit};
        });
    writers_->Start();
    for (std::size_t k = 1; k <= n; ++k) {
        if (Aborted())
            break;
        progress_.PumpEvents();
        ExtractEntry(k);
    }
    writers_->Stop();
    data_.Close();
    // The targets' names reach the disk before the job is done (and before the check, which
    // reads the targets back).
    if (!Aborted())
        SyncFolder(r_.OutputFolder);
    if (Aborted())
        CancelDigests();
    if (!Aborted() && r_.CheckHashes)
        CheckHashes();
    if (!Aborted())
        Summarize(damaged);
}

void Extraction::ExtractEntry(std::size_t k) {
    const TFileIndex& entry = entries_[k - 1];
    const std::string name = entry.NameText();
    const std::string shown = ShownName(k);
    const std::size_t n = entries_.size();

    progress_.SetBarRange(Bar::CurrentFile, BarBlocks(entry.FileSize));
    progress_.SetBarPosition(Bar::CurrentFile, 0);
    progress_.SetStatus(Tr(Rs::extracting_file) + Numbered(k, n));
    log_.Write(Tr(Rs::start_extracting) + shown + Numbered(k, n));

    bool shortened = false;
    const std::string fileName = TargetFileName(k, name, r_.OriginalNames, &shortened);
    if (shortened)
        Warn(FormatTr(Rs::name_shortened, ShownStoredName(k, name), EscapeControls(fileName)));
    else if (WrittenName(k, name, r_.OriginalNames) != name)
        Warn(FormatTr(Rs::name_changed,
                      "[" + std::to_string(k) + "]" + QuotedIfBlank(EscapeControls(name)),
                      EscapeControls(fileName)));

    const std::int64_t promised = std::max<std::int64_t>(entry.FileSize, 0);
    // The writers take the same bytes of the data area, in the same order.
    const std::int64_t want = std::min(promised, dataLeft_);
    dataLeft_ -= want;
    TargetWriters::Target* target = WaitForTarget(k, want);
    // A target cut short by the abort, or written ahead of it, is not left to pass for the
    // whole file: the writers remove it.
    if (!target)
        return;
    const std::int64_t copied = target->copied;
    try {
        if (target->error)
            std::rethrow_exception(target->error);
        // Aborted while the writers finished what they write ahead: they remove the target.
        if (!Flush(*target))
            return;
        target->output.Commit(OutputFile::FolderSync::Later);
    } catch (const FileError& error) {
        if (!error.IsNameError())
            throw;
        writers_->Release(k);
        NotWritten(k, error);
        return;
    }
    if (target->digest)
        writtenDigests_[k - 1] = std::move(*target->digest);
    writers_->Release(k);
    written_[k - 1] = true;
    sizes_[k - 1] = copied;
    report_.EntryWritten(k);
    if (r_.CheckHashes && entry.HashText() != kNoHash && copied >= kInlineHashBytes)
        digests_[k - 1] = StartHash(r_.OutputFolder + fileName, OpenWrittenFileForHash);
    progress_.StepBar(Bar::AllFiles);

    report_.AddInfoLine(shown + Numbered(k, n) + " " + Tr(Rs::extracted));
    log_.Write(Tr(Rs::_file_) + shown + " " + Tr(Rs::extracted));
    // A target that the data file could not fill says so, since nothing else would without
    // a stored hash.
    if (copied < promised) {
        failed_[k - 1] = true;
        Warn(FormatTr(Rs::target_short, ShownTarget(k), std::to_string(copied),
                      std::to_string(promised)));
    }
}

bool Extraction::Flush(TargetWriters::Target& target) {
    // An empty target has no bytes that a power cut could lose; where the file system cannot
    // be flushed at once, the commit flushes the target alone.
    if (target.copied == 0) {
        target.output.MarkFlushed();
        return true;
    }
    if (!flush_ || !flush_->Available())
        return true;
    if (target.finished > flushedUpTo_) {
        // The writers first write every target they may write ahead, so that one wait covers
        // as many as it can (a large target is written alone, so this costs it nothing).
        while (!writers_->WaitForFlushPoint(kJobWaitSlice))
            if (!PumpUnlessAborted())
                return false;
        const std::uint64_t finished = writers_->Finished();
        flush_->Flush();
        flushedUpTo_ = finished;
    }
    target.output.MarkFlushed();
    return true;
}

void Extraction::NotWritten(std::size_t k, const FileError& error) {
    failed_[k - 1] = true;
    progress_.StepBar(Bar::AllFiles);
    Warn(FormatTr(Rs::target_not_written, ShownStoredName(k, entries_[k - 1].NameText()),
                  error.SystemText()));
}

TargetWriters::Target* Extraction::WaitForTarget(std::size_t k, std::int64_t want) {
    // As a copy does, the abort flag is looked at before the first block.
    if (want > 0 && !PumpUnlessAborted())
        return nullptr;
    while (true) {
        if (TargetWriters::Target* target = writers_->Wait(k, kJobWaitSlice)) {
            progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(target->copied));
            return target;
        }
        progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(writers_->Progress(k)));
        if (!PumpUnlessAborted())
            return nullptr;
    }
}

void Extraction::CheckHashes() {
    const std::size_t n = entries_.size();
    report_.AddInfoLine(Tr(Rs::checking_hashes));
    progress_.SetBarRange(Bar::CurrentFile, ClampToBar(static_cast<std::int64_t>(n)));
    progress_.SetBarPosition(Bar::CurrentFile, 0);
    // The bytes to read back, for a front end that shows bytes rather than files.
    std::int64_t total = 0, hashed = 0;
    for (std::size_t k = 1; k <= n; ++k)
        if (written_[k - 1] && entries_[k - 1].HashText() != kNoHash)
            total += sizes_[k - 1];
    for (std::size_t k = 1; k <= n; ++k) {
        progress_.PumpEvents();
        progress_.StepBar(Bar::CurrentFile);
        // An entry that could not be written was reported already; there is nothing to read.
        if (!written_[k - 1])
            continue;
        const TFileIndex& entry = entries_[k - 1];
        const std::string stored = entry.HashText();
        if (stored == kNoHash) {
            Tell(Tr(Rs::can_not_check_the_hash));
            report_.EntryChecked(k, EntryCheck::NoHash);
            continue;
        }
        const std::string name = entry.NameText();
        const std::string shown = ShownName(k);
        progress_.SetStatus(Tr(Rs::hashing) + " " + std::to_string(k) + Tr(Rs::_of_) +
                            std::to_string(n));
        log_.Write(Tr(Rs::calculating_hash_key_for_the_file) + shown + Numbered(k, n));
        // A large target's digest was started when it was written; a small one was taken
        // from the bytes written, or (a target the data file could not fill) is taken now.
        const HashTask* task = digests_[k - 1].get();
        const auto waiting = [this, task, hashed, total] {
            progress_.ShowPhaseBytes(hashed + (task ? task->BytesRead() : 0), total);
            return PumpUnlessAborted();
        };
        std::optional<std::string> digest;
        if (task)
            digest = WaitForHash(*digests_[k - 1], waiting);
        else if (!writtenDigests_[k - 1].empty())
            digest = waiting() ? std::optional(writtenDigests_[k - 1]) : std::nullopt;
        else
            digest = HashFile(r_.OutputFolder + TargetFileName(k, name, r_.OriginalNames, nullptr),
                              waiting, OpenWrittenFileForHash);
        if (!digest)
            break;
        hashed += sizes_[k - 1];
        progress_.ShowPhaseBytes(hashed, total);
        if (stored != *digest)
            failed_[k - 1] = true;
        Tell(Tr(stored == *digest ? Rs::correct_hash_for : Rs::wrong_hash_for) + shown);
        report_.EntryChecked(k, stored == *digest ? EntryCheck::Correct : EntryCheck::Wrong);
        report_.AddInfoLine(Tr(Rs::lofi_hash) + stored);
        report_.AddInfoLine(Tr(Rs::extracted_file_hash) + *digest);
        log_.Write(Tr(Rs::lofi_hash) + stored + " - " + Tr(Rs::extracted_file_hash) + *digest);
    }
}

void Extraction::Summarize(bool damaged) {
    std::vector<std::string> failed;
    for (std::size_t k = 1; k <= entries_.size(); ++k)
        if (failed_[k - 1])
            failed.push_back(ShownTarget(k));
    if (failed.empty() && !damaged)
        return;
    result_.FailedCheck = FailedCheckLine(failed, entries_.size(), damaged);
    Tell(result_.FailedCheck);
}

// The targets of the entries checked so far, by their names in ASCII upper case: names
// that the system may take for one (letter case is ignored on Windows) meet in one list,
// where they are compared as the system compares names.
using EarlierTargets = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

// An original name as the start checks see it: a name that gives no file of its own (empty,
// "." or ".."), is one of the program's own working files' names (see IsOwnWorkingName),
// names something in the output folder, or is an earlier entry's target.
// taken: whether something has the target's name in the folder.
std::optional<Refusal> CheckOriginalName(const std::string& folder, std::size_t k,
                                         const std::string& name, bool taken,
                                         EarlierTargets& earlier) {
    // The whole stored name, as the set's listing shows it.
    const std::string shown = "[" + std::to_string(k) + "]" + QuotedIfBlank(EscapeControls(name));
    // Told before Windows' safe names would make "_" of them, alike on every system.
    const std::string_view base = WithoutFolder(name);
    if (base.empty() || base == "." || base == "..")
        return Refusal{"Entry " + shown + " has no file name of its own to be written under. " +
                       "Nothing was written."};
    const std::string fileName = TargetFileName(k, name, true, nullptr);
    const std::string target = folder + fileName;
    // Such a file would be taken for one of the program's own: a commit journal that a later
    // job in the folder acts on, an earlier file it puts back, a temporary it removes.
    if (IsOwnWorkingName(fileName))
        return Refusal{"Entry " + shown + " would be written as " + EscapeControls(target) +
                       ", a name this program keeps for its own unfinished outputs. " +
                       "Nothing was written."};
    if (taken)
        return Refusal{"Entry " + shown + " would be written as " + EscapeControls(target) +
                       ", which exists already. Nothing was written."};
    auto& alike = earlier[AsciiUpper(fileName)];
    for (const auto& [otherName, otherShown] : alike)
        if (SameNormalPath(otherName, fileName))
            return Refusal{"Both " + otherShown + " and entry " + shown + " would be written as " +
                           EscapeControls(target) + ". Nothing was written."};
    alike.emplace_back(fileName, "entry " + shown);
    return std::nullopt;
}

} // namespace

std::string ExtractionOutputFolder(const std::string& outputPathText, const std::string& path) {
    if (!outputPathText.empty())
        return outputPathText;
    const std::string folder = ExtractFilePath(path);
    if (folder.empty())
        return std::string(".") + kPathDelimiter;
    return IncludeTrailingDelimiter(folder);
}

std::string ExtractTargetName(std::size_t k, const std::string& name, bool originalNames) {
    return TargetFileName(k, name, originalNames, nullptr);
}

std::string ExtractTargetPath(const std::string& outputFolder, std::size_t k,
                              const std::string& name, bool originalNames) {
    return outputFolder + ExtractTargetName(k, name, originalNames);
}

std::string ExtractionLogPath(const std::string& outputFolder) {
    return outputFolder + "Extraction.log";
}

std::optional<Refusal> CheckSetPath(const std::string& path) {
    if (path.empty())
        return Refusal{Tr(Rs::please_load_a_lofix_file)};
    const ContainerKind kind = KindOfPath(path);
    if (kind == ContainerKind::None)
        return Refusal{};
    try {
        RecoverInterruptedJoin(path);
    } catch (const FileError& error) {
        return Refusal{error.what()};
    }
    if (!PathExists(path))
        return Refusal{.Message = MissingPathMessage(path), .Logged = true};
    // A FIFO or a device would hang the job or never end.
    if (IsSpecialFile(path))
        return Refusal{FormatTr(Rs::not_a_regular_file, path)};
    const std::string dataPath = DataFileOf(path);
    if (kind == ContainerKind::Lofi && IsSpecialFile(dataPath))
        return Refusal{FormatTr(Rs::not_a_regular_file, dataPath)};
    if (kind == ContainerKind::Lofi && !FileExists(dataPath))
        return Refusal{FormatTr(Rs::lof_file_not_found, dataPath), true};
    return std::nullopt;
}

namespace {

// The start checks of CheckExtractStart, with the index that readIndex reads once the
// checks that need none have passed. nullptr leaves the targets unchecked: the reading
// failed or an abort stopped it, and the job ends with the error or as aborted.
std::optional<Refusal>
CheckExtractStartWith(const ExtractRequest& request,
                      const std::function<const std::vector<TFileIndex>*()>& readIndex) {
    const std::string& path = request.Path;
    if (auto refusal = CheckSetPath(path))
        return refusal;
    const std::string dataPath = DataFileOf(path);

    const std::string& folder = request.OutputFolder;
    // An output that is the container or its data file would destroy what is being read.
    const auto isInput = [&](const std::string& output) {
        return SameFile(output, path) || SameFile(output, dataPath);
    };
    if (request.WriteLog && isInput(ExtractionLogPath(folder)))
        return Refusal{FormatTr(Rs::output_is_input, ExtractionLogPath(folder))};
    const std::vector<TFileIndex>* read = readIndex();
    if (!read)
        return std::nullopt;
    const std::vector<TFileIndex>& entries = *read;
    EarlierTargets earlier;
    if (request.OriginalNames && request.WriteLog) {
        const std::string logName = ExtractFileName(ExtractionLogPath(folder));
        earlier[AsciiUpper(logName)].emplace_back(logName, "the extraction log");
    }
    for (std::size_t k = 1; k <= entries.size(); ++k) {
        const std::string name = entries[k - 1].NameText();
        const std::string target = ExtractTargetPath(folder, k, name, request.OriginalNames);
        // One look at the name: where nothing has it, it is neither an input nor taken.
        const bool taken = PathExists(target);
        if (taken && isInput(target))
            return Refusal{FormatTr(Rs::output_is_input, target)};
        if (!request.OriginalNames)
            continue;
        if (auto refusal = CheckOriginalName(folder, k, name, taken, earlier))
            return refusal;
    }
    return std::nullopt;
}

std::optional<Refusal> Extraction::CheckStart() {
    // The index is read once, here: the checks of the targets need its names, and the job
    // goes on from the same entries.
    return CheckExtractStartWith(r_, [this]() -> const std::vector<TFileIndex>* {
        const bool lofi = KindOfPath(r_.Path) == ContainerKind::Lofi;
        progress_.SetStatus(Tr(lofi ? Rs::reading_lofi : Rs::reading_lofx));
        try {
            LOFixIndex index = ReadLOFixIndex(r_.Path, [this] { return PumpUnlessAborted(); });
            entries_ = std::move(index.entries);
            indexDamaged_ = index.damaged;
            indexAborted_ = index.aborted;
        } catch (const FileError&) {
            // Reported by the job in its own course, once its log is open.
            indexError_ = std::current_exception();
            return nullptr;
        }
        if (indexAborted_)
            return nullptr;
        report_.IndexRead(entries_);
        return &entries_;
    });
}

} // namespace

std::optional<Refusal> CheckExtractStart(const ExtractRequest& request) {
    std::vector<TFileIndex> entries;
    return CheckExtractStartWith(request, [&] {
        try {
            entries = ReadLOFixIndex(request.Path).entries;
        } catch (const FileError&) {
            // The engine reports an index that cannot be read in its own course.
        }
        return &entries;
    });
}

JobResult ExtractLOFix(const ExtractRequest& request, JobProgress& progress,
                       ExtractReport& report) {
    Extraction extraction(request, progress, report);
    return extraction.Run();
}

} // namespace trevo
