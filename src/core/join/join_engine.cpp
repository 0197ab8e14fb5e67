#include "join/join_engine.h"

#include "app/progress_text.h"
#include "formats/digester.h"
#include "formats/hash_file.h"
#include "formats/lof_format.h"
#include "platform/file_io.h"
#include "platform/output_commit.h"
#include "platform/platform_text.h"
#include "platform/temporaries.h"
#include "platform/threads.h"
#include "text/texts.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace trevo {
namespace {

struct JoinOutputs {
    std::string lof, lofi, lofx, log;
    explicit JoinOutputs(const JoinRequest& r)
        : lof(JoinLofPath(r)), lofi(LofiPathFor(lof)), lofx(LofxPathFor(lof)), log(lof + ".log") {}
};

// Copies the sources into the LOF, one after the other. With Start, it does so on a thread of
// its own, so that the copy runs beside the hashing (reading and writing one file while the
// digest workers read the next takes the time of the longer of the two, not of both); a
// file of less than one block is then read into memory once, written into the LOF from
// there and kept for the engine to hash (TakeBytes), so that it is opened and read only
// once. Without it (a join without hashing has nothing to run beside), each file's work is
// done on the caller's thread when Wait asks for it, reporting every block through onBlock.
// The engine reads what it needs of each file (its size when opened, the bytes copied so far,
// the end or an error) in the order of the list; an error is kept with its file and raised
// when the engine gets there.
class LofCopier {
  public:
    struct FileState {
        bool opened = false;
        bool done = false;
        std::int64_t size = 0;
        std::int64_t copied = 0;
        std::exception_ptr error;
        // The file as it was opened and as it was once its bytes were copied; whether it
        // still had bytes after the size it had when opened.
        FileStamp atOpen, atEnd;
        bool longer = false;
        bool kept = false; // its bytes (or their digest) wait in memory for TakeBytes
        std::string hash;  // the digest of the bytes kept, when the copy took it itself
    };
    // Told the bytes of the current file copied after each block on the caller's thread;
    // answers false to stop the copy there.
    using OnBlock = std::function<bool(std::int64_t copied)>;

    LofCopier(const std::vector<std::string>& paths, File& lof, OnBlock onBlock)
        : paths_(paths), lof_(lof), onBlock_(std::move(onBlock)), states_(paths.size()),
          bytes_(paths.size()) {}
    ~LofCopier() { Stop(); }
    LofCopier(const LofCopier&) = delete;
    LofCopier& operator=(const LofCopier&) = delete;

    void Start() {
        // Set before the thread exists, so that the thread sees it too.
        threaded_ = true;
        thread_ = StartThread(ThreadRole::Copy, [this] { Run(); });
    }
    // Asks the copy to stop at its next block, waits for the thread and lets go of the file.
    void Stop() noexcept {
        {
            std::lock_guard lock(mutex_);
            stop_.store(true, std::memory_order_relaxed);
        }
        room_.notify_all();
        if (thread_.joinable())
            thread_.join();
        source_.CloseQuietly();
    }
    // The bytes of file i (from 0) that the copy kept in memory, with what is known of the
    // file, waiting at most interval for them. Answers Later while the copy has not got
    // there, None when it keeps none (a large file, a failure, a stop) or is still busy
    // with a large file before it (the engine then reads the file itself rather than wait).
    enum class Kept { Yes, None, Later };
    Kept TakeBytes(std::size_t i, std::vector<char>& bytes, FileState& state,
                   std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex_);
        const auto busyBefore = [&] {
            const FileState& c = states_[current_];
            return current_ < i && c.opened && !c.done && c.size >= kInlineHashBytes;
        };
        changed_.wait_for(lock, interval, [&] {
            const FileState& s = states_[i];
            return s.error || s.done || ended_ || busyBefore();
        });
        const FileState& s = states_[i];
        if (s.kept) {
            bytes = std::move(bytes_[i]);
            bytes_[i] = {};
            held_ -= bytes.size();
            state = s;
            states_[i].kept = false;
            lock.unlock();
            room_.notify_all();
            return Kept::Yes;
        }
        return s.error || s.done || ended_ || busyBefore() ? Kept::None : Kept::Later;
    }
    // The engine's hashing is past file i: bytes kept for it and not taken are let go.
    void Passed(std::size_t i) {
        {
            std::lock_guard lock(mutex_);
            if (!states_[i].kept)
                return;
            held_ -= bytes_[i].size();
            bytes_[i] = {};
            states_[i].kept = false;
        }
        room_.notify_all();
    }
    // What is known of file i (from 0), waiting at most interval for it to be opened (or,
    // with untilDone, copied) or to have failed. Without a thread, does that work first.
    FileState Wait(std::size_t i, bool untilDone, std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex_, std::defer_lock);
        if (!threaded_) {
            if (!states_[i].opened && !states_[i].error)
                Open(i);
            if (untilDone && states_[i].opened && !states_[i].done && !states_[i].error &&
                !stop_.load(std::memory_order_relaxed))
                CopyOpened(i);
        } else {
            lock.lock();
            changed_.wait_for(lock, interval, [&] {
                const FileState& s = states_[i];
                return s.error || (untilDone ? s.done : s.opened);
            });
        }
        FileState s = states_[i];
        if (i == current_)
            s.copied = copied_.load(std::memory_order_relaxed);
        return s;
    }

  private:
    void Run() {
        for (std::size_t i = 0; i < paths_.size(); ++i) {
            if (stop_.load(std::memory_order_relaxed) || !Open(i) || !CopyOpened(i))
                break;
        }
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

    // Opens file i; false when it failed (the error is kept with it).
    bool Open(std::size_t i) {
        try {
            // The size comes from the open file, so the entry describes exactly the file
            // whose bytes are copied.
            source_.Open(paths_[i], File::Mode::Read);
            const FileStamp atOpen = source_.StampAtOpen();
            {
                std::lock_guard lock(mutex_);
                states_[i].opened = true;
                states_[i].size = atOpen.size;
                states_[i].atOpen = atOpen;
                current_ = i;
                copied_.store(0, std::memory_order_relaxed);
            }
            changed_.notify_all();
            return true;
        } catch (...) {
            Failed(i);
            return false;
        }
    }

    // Copies the file opened for i; false when the copy stopped, failed, or found the file
    // changed (the engine fails the join at this file: nothing after it is copied).
    bool CopyOpened(std::size_t i) {
        if (threaded_ && states_[i].size < kInlineHashBytes)
            return CopyThroughMemory(i);
        if (states_[i].size < kInlineHashBytes)
            return CopySmall(i);
        try {
            const FileState& opened = states_[i];
            const std::int64_t size = opened.size;
            // The small files before it reach the LOF first, in their order.
            WriteBatch();
            if (buffer_.empty())
                buffer_.resize(kCopyBlockSize);
            // Exactly the size the entry states: a file that grew gives its first bytes.
            const std::int64_t copied =
                CopyBytes(source_, lof_, size, buffer_, [&](std::int64_t done) {
                    copied_.store(done, std::memory_order_relaxed);
                    if (onBlock_ && !threaded_ && !onBlock_(done))
                        stop_.store(true, std::memory_order_relaxed);
                    return !stop_.load(std::memory_order_relaxed);
                });
            if (stop_.load(std::memory_order_relaxed))
                return false;
            // One more byte to read means the file grew, or its size told nothing (a file
            // of /proc reads as 0 bytes and yet gives its text).
            char probe = 0;
            const bool longer = copied == size && source_.Read(&probe, 1) != 0;
            return Copied(i, copied, longer);
        } catch (...) {
            Failed(i);
            return false;
        }
    }

    // CopyOpened for a file of less than one block, on the caller's thread: read whole (one
    // byte more than measured tells a file that grew) into the batch for the LOF.
    bool CopySmall(std::size_t i) {
        try {
            bool longer = false;
            const auto copied = static_cast<std::int64_t>(ReadIntoBatch(i, longer));
            copied_.store(copied, std::memory_order_relaxed);
            if (onBlock_ && !onBlock_(copied))
                stop_.store(true, std::memory_order_relaxed);
            if (stop_.load(std::memory_order_relaxed))
                return false;
            WriteBatchIfDue(i);
            return Copied(i, copied, longer);
        } catch (...) {
            Failed(i);
            return false;
        }
    }

    // File i is copied: closed, with its stamp at the end kept for the engine. False when it
    // changed (the engine fails the join at this file).
    bool Copied(std::size_t i, std::int64_t copied, bool longer) {
        const FileStamp atEnd = source_.Stamp();
        source_.Close();
        {
            std::lock_guard lock(mutex_);
            states_[i].done = true;
            states_[i].copied = copied;
            states_[i].atEnd = atEnd;
            states_[i].longer = longer;
        }
        changed_.notify_all();
        return copied == states_[i].size && !longer && atEnd == states_[i].atOpen;
    }

    // Writes the small files gathered so far into the LOF. A write of the LOF costs about as
    // much for a few bytes as for a megabyte (each updates the file's times), so small files
    // go in batches; a failed write fails the file being copied when it is made.
    void WriteBatch() {
        if (batchUsed_ == 0)
            return;
        lof_.Write(batch_.get(), batchUsed_);
        batchUsed_ = 0;
    }

    // The batch once it holds a megabyte, or once the last file is in it.
    void WriteBatchIfDue(std::size_t i) {
        if (batchUsed_ >= kBatchBytes || i + 1 == paths_.size())
            WriteBatch();
    }

    // Reads the whole of file i (of less than one block) onto the end of the batch; answers
    // the bytes added, which start at BatchEnd() before the call. One byte more than measured
    // is asked for: getting it tells a file that grew, or whose size told nothing.
    std::size_t ReadIntoBatch(std::size_t i, bool& longer) {
        const auto size = static_cast<std::size_t>(states_[i].size);
        const std::size_t got = source_.Read(BatchEnd(), size + 1);
        longer = got > size;
        const std::size_t kept = std::min(got, size);
        batchUsed_ += kept;
        return kept;
    }

    // Where the next small file goes in the batch, which has room for a file of less than
    // one block and one byte more. Left uninitialised, so that a join of a few small files
    // touches only the pages it fills.
    char* BatchEnd() {
        if (!batch_)
            batch_ = std::make_unique_for_overwrite<char[]>(kBatchBytes + kInlineHashBytes + 1);
        return batch_.get() + batchUsed_;
    }

    // CopyOpened for a file of less than one block beside the hashing: read whole, written
    // into the LOF and kept for TakeBytes, once the engine has taken enough of the bytes kept
    // before. While the engine is behind (much is kept), the copy hashes the file itself and
    // keeps only the digest, so that both threads hash.
    bool CopyThroughMemory(std::size_t i) {
        try {
            const FileState& opened = states_[i];
            const auto size = static_cast<std::size_t>(opened.size);
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] {
                    return stop_.load(std::memory_order_relaxed) || held_ == 0 ||
                           held_ + size <= kKeptBytes;
                });
            }
            if (stop_.load(std::memory_order_relaxed))
                return false;
            const char* const read = BatchEnd();
            bool longer = false;
            const std::size_t kept = ReadIntoBatch(i, longer);
            const FileStamp atEnd = source_.Stamp();
            source_.Close();
            const auto copied = static_cast<std::int64_t>(kept);
            copied_.store(copied, std::memory_order_relaxed);
            std::string hash;
            std::vector<char> bytes;
            bool behind;
            {
                std::lock_guard lock(mutex_);
                behind = held_ >= kHashHereAbove;
            }
            if (behind) {
                if (!digester_)
                    digester_ = MakeDigester(kStoredDigest);
                digester_->Update(read, kept);
                hash = digester_->FinalText();
            } else {
                bytes.assign(read, read + kept);
            }
            WriteBatchIfDue(i);
            {
                std::lock_guard lock(mutex_);
                states_[i].done = true;
                states_[i].copied = copied;
                states_[i].atEnd = atEnd;
                states_[i].longer = longer;
                states_[i].kept = true;
                states_[i].hash = std::move(hash);
                held_ += bytes.size();
                bytes_[i] = std::move(bytes);
            }
            changed_.notify_all();
            return copied == opened.size && !longer && atEnd == opened.atOpen;
        } catch (...) {
            Failed(i);
            return false;
        }
    }

    void Failed(std::size_t i) {
        source_.CloseQuietly();
        {
            std::lock_guard lock(mutex_);
            states_[i].error = std::current_exception();
        }
        changed_.notify_all();
    }

    const std::vector<std::string>& paths_;
    File& lof_;
    OnBlock onBlock_;
    File source_;
    // Bytes of large files pass through this buffer only where the kernel does not copy for
    // us; sized for the first large file.
    std::vector<char> buffer_;
    // Small files on their way into the LOF, written once there are this many bytes, before
    // a large file and after the last.
    std::unique_ptr<char[]> batch_;
    std::size_t batchUsed_ = 0;
    static constexpr std::size_t kBatchBytes = 1024 * 1024;
    // The most bytes kept in memory for the engine at once, and how many make the copy hash
    // the next files itself.
    static constexpr std::size_t kKeptBytes = 8 * 1024 * 1024;
    static constexpr std::size_t kHashHereAbove = 1024 * 1024;
    std::unique_ptr<Digester> digester_; // the copy's own, on its thread

    std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable room_; // bytes kept were taken
    std::vector<FileState> states_;
    std::vector<std::vector<char>> bytes_;
    std::size_t held_ = 0;
    bool ended_ = false; // the thread copies no more
    std::size_t current_ = 0;
    std::atomic<std::int64_t> copied_{0};
    std::atomic_bool stop_{false};
    bool threaded_ = false;
    std::thread thread_;
};

class Joiner final : public Job {
  public:
    Joiner(const JoinRequest& request, JobProgress& progress)
        : Job(progress), r_(request), n_(request.Paths.size()) {}
    ~Joiner() override { StopHelpers(); }

  private:
    std::optional<Refusal> CheckStart() override { return CheckJoinStart(r_); }

    std::optional<LogStart> LogOfRefusal() const override {
        if (!r_.WriteLog)
            return std::nullopt;
        const JoinOutputs out(r_);
        return LogStart{out.log, Tr(Rs::start_creating) + " " + out.lof};
    }

    void DoWork() override {
        try {
            DoJoin();
        } catch (const FileError& error) {
            // With LOFx on, the index is written beside the data only until it is appended:
            // a failure there (a full disk) is the LOFx's, the one name the user asked for.
            if (r_.MakeLOFx && out_ && error.Path() == out_->lofi && !atSetNames_)
                throw FileError(out_->lofx, error.SystemText(), error.Code());
            throw;
        }
    }

    void DoJoin() {
        out_.emplace(r_);
        // A join of this set that was killed while it named its files is finished or undone
        // first, so that the earlier set is whole again whatever this job does.
        atSetNames_ = true;
        RecoverInterruptedJoin(out_->lofi);
        atSetNames_ = false;
        // Temporaries of joins here that were killed go; those of running jobs stay.
        RemoveTemporariesOfEndedProcesses(ExtractFilePath(out_->lof));
        hashes_.assign(n_, std::string(kNoHash));
        digests_.assign(n_, std::nullopt);
        if (r_.WriteLog) {
            log_.Open(out_->log);
            log_.Write(Tr(Rs::start_creating) + " " + out_->lof);
        }
        // The set holds every source's bytes, and its index their names and digests: it is no
        // more open than the most private of them.
        std::uint32_t modeLimit = kAnyMode;
        for (const std::string& path : r_.Paths)
            modeLimit &= ModeLimitOf(path);
        // With LOFx on, the data is written where the LOFx will be and the index beside it,
        // under temporary names only: no LOF or LOFi of the set's name is touched. The copy
        // of the data starts at once and runs beside the hashing.
        lof_.Create(r_.MakeLOFx ? out_->lofx : out_->lof, modeLimit);
        lofi_.Create(out_->lofi, modeLimit);
        // The copy runs beside the hashing; a join without it copies each file in its turn,
        // moving the bar and looking at the abort flag after every block.
        copier_.emplace(r_.Paths, lof_.Stream(), [this](std::int64_t copied) {
            progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(copied));
            return WhileWaiting();
        });
        if (r_.Hashing)
            copier_->Start();
        if (r_.Hashing)
            HashingPass();
        if (!Aborted())
            JoinPass();
        copier_->Stop();
        // The outputs get their names only when complete: an aborted join leaves only its
        // log, and a set of the same name from an earlier join stays as it was.
        if (Aborted()) {
            lof_.Discard();
            lofi_.Discard();
        } else if (r_.MakeLOFx) {
            AssembleLofx();
        } else {
            // The index and the data file take their names together: a set of this name is
            // always the earlier one or the new one, never a mixture.
            PendingOutputs pair;
            pair.Add(lofi_);
            pair.Add(lof_);
            CommitSet(pair);
            Committed();
        }
    }

    void CloseQuietly() noexcept override {
        StopHelpers();
        lofi_.Discard();
        lof_.Discard();
    }

    // Stops the copy and the digests nobody will wait for.
    void StopHelpers() noexcept {
        if (copier_)
            copier_->Stop();
        CancelHashes(tasks_);
    }

    bool WhileWaiting() {
        progress_.PumpEvents();
        return !Aborted();
    }

    // Large files' digests are started on the workers ahead of their turn, as many at once
    // as there are workers (HashWorkerCount): while this thread waits for file k, the
    // workers hash the files after it, and whichever finishes first waits, done, for its
    // turn. Small files are hashed in their turn, on this thread. Files are handed over in
    // the list's order, so the workers take them in that order too.
    void StartHashesAhead() {
        const std::size_t most = HashWorkerCount();
        while (ahead_ < n_ && inFlight_ < most) {
            if (sizes_[ahead_] >= kInlineHashBytes) {
                tasks_[ahead_] = StartHash(r_.Paths[ahead_]);
                ++inFlight_;
            }
            ++ahead_;
        }
    }

    // The bytes the workers have hashed of the files handed to them and not yet taken.
    std::int64_t BytesInFlight(std::size_t from) const {
        std::int64_t bytes = 0;
        for (std::size_t i = from; i < ahead_; ++i)
            if (tasks_[i])
                bytes += tasks_[i]->BytesRead();
        return bytes;
    }

    // After an abort or a failure in the hashing pass: every digest still under way stops
    // after the block in hand, and the pass ends once each has let go of its file.
    void CancelDigests() noexcept {
        StopHashes(tasks_);
        for (auto& task : tasks_)
            task.reset();
        inFlight_ = 0;
    }

    void HashingPass() {
        tasks_.assign(n_, nullptr);
        ahead_ = 0;
        inFlight_ = 0;
        progress_.SetBarRange(Bar::CurrentFile, static_cast<std::int32_t>(n_));
        progress_.SetBarPosition(Bar::CurrentFile, 0);
        // The bytes to hash, for a front end that shows bytes rather than files.
        std::int64_t total = 0, hashed = 0;
        sizes_.clear();
        for (const std::string& path : r_.Paths) {
            sizes_.push_back(FileSizeOf(path));
            total += std::max<std::int64_t>(sizes_.back(), 0);
        }
        try {
            for (std::size_t k = 1; k <= n_; ++k) {
                const std::string& path = r_.Paths[k - 1];
                progress_.PumpEvents();
                progress_.StepBar(Bar::CurrentFile);
                log_.Write(Tr(Rs::calculating_hash_key_for_the_file) + path + Numbered(k, n_));
                progress_.SetStatus(Tr(Rs::hashing) + " " + std::to_string(k) + Tr(Rs::_of_) +
                                    std::to_string(n_));
                StartHashesAhead();
                const auto waiting = [this, k, hashed, total] {
                    progress_.ShowPhaseBytes(hashed + BytesInFlight(k - 1), total);
                    if (WhileWaiting())
                        return true;
                    // Every digest stops at once, not only the one waited for.
                    CancelHashes(tasks_);
                    return false;
                };
                const bool onWorker = tasks_[k - 1] != nullptr;
                auto digest = onWorker ? WaitForDigest(*tasks_[k - 1], waiting)
                                       : DigestOfSmallFile(k, waiting);
                if (onWorker) {
                    tasks_[k - 1].reset();
                    --inFlight_;
                }
                copier_->Passed(k - 1);
                if (!digest) {
                    CancelDigests();
                    return;
                }
                hashed += digest->Bytes;
                progress_.ShowPhaseBytes(hashed + BytesInFlight(k), total);
                hashes_[k - 1] = digest->Hash;
                log_.Write(Tr(Rs::the_file) + path + Tr(Rs::_has_hash_key_) + digest->Hash);
                digests_[k - 1] = std::move(*digest);
            }
        } catch (...) {
            CancelDigests();
            throw;
        }
    }

    // The digest of a file hashed on this thread: of the bytes the copy kept of it (read
    // once, for the LOF and for the digest alike), after events have been handled once as
    // for any small file; of the file itself when the copy kept nothing.
    std::optional<FileDigest> DigestOfSmallFile(std::size_t k, const HashWaiting& waiting) {
        std::vector<char> bytes;
        LofCopier::FileState state;
        while (true) {
            const LofCopier::Kept kept = copier_->TakeBytes(k - 1, bytes, state, kJobWaitSlice);
            if (kept == LofCopier::Kept::None)
                return DigestFile(r_.Paths[k - 1], waiting);
            if (kept == LofCopier::Kept::Yes)
                break;
            if (!waiting())
                return std::nullopt;
        }
        if (!waiting())
            return std::nullopt;
        FileDigest digest;
        if (state.hash.empty()) {
            if (!digester_)
                digester_ = MakeDigester(kStoredDigest);
            digester_->Update(bytes.data(), bytes.size());
            digest.Hash = digester_->FinalText();
        } else {
            digest.Hash = std::move(state.hash);
        }
        digest.Bytes = state.copied;
        digest.Before = state.atOpen;
        digest.After = state.atEnd;
        return digest;
    }

    void JoinPass() {
        progress_.SetBarRange(Bar::AllFiles, static_cast<std::int32_t>(n_));
        progress_.SetBarPosition(Bar::AllFiles, 1);
        progress_.SetBarPosition(Bar::CurrentFile, 0);
        for (std::size_t k = 1; k <= n_; ++k) {
            if (Aborted())
                break;
            progress_.PumpEvents();
            JoinOne(k);
        }
    }

    // What the copier knows of file k, moving the bar and looking at the abort flag while
    // it waits. A failure is raised
    // where the work it belongs to comes in turn: a file that could not be opened before
    // its entry, a failed copy once the entry has been written.
    LofCopier::FileState WaitForCopier(std::size_t k, bool untilDone) {
        while (true) {
            const LofCopier::FileState s = copier_->Wait(k - 1, untilDone, kJobWaitSlice);
            if (!untilDone && s.opened)
                return s;
            if (s.error)
                std::rethrow_exception(s.error);
            if (untilDone)
                progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(s.copied));
            if (untilDone ? s.done : s.opened)
                return s;
            if (!WhileWaiting())
                return s;
        }
    }

    void JoinOne(std::size_t k) {
        const std::string& path = r_.Paths[k - 1];
        const LofCopier::FileState opened = WaitForCopier(k, false);
        if (!opened.opened)
            return; // aborted while the file was being opened
        const TFileIndex entry = MakeEntry(path, opened.size, hashes_[k - 1]);
        const std::string name = entry.NameText();

        progress_.SetStatus(Tr(Rs::creating_lofi));
        log_.Write(Tr(Rs::start_creating_lofi_part_for) + name + Numbered(k, n_));
        WriteEntry(lofi_.Stream(), entry);
        log_.Write(Tr(Rs::lofi_part_for) + name + Tr(Rs::_created));

        progress_.SetStatus(Tr(Rs::creating_lof));
        log_.Write(Tr(Rs::start_creating_lof_part_for) + name + Numbered(k, n_));
        progress_.SetBarRange(Bar::CurrentFile, BarBlocks(opened.size));
        progress_.SetBarPosition(Bar::CurrentFile, 0);
        const LofCopier::FileState copied = WaitForCopier(k, true);
        if (copied.done)
            CheckUnchanged(k, copied);
        progress_.PumpEvents();
        // Also after a copy that the abort cut short.
        log_.Write(Tr(Rs::lof_part_for) + name + Tr(Rs::_created));
        progress_.StepBar(Bar::AllFiles);
    }

    // The stored entry, hash and bytes must describe one and the same file: the source must
    // be the file that was measured, unwritten since, and give exactly the bytes measured,
    // for the copy and for the digest alike.
    void CheckUnchanged(std::size_t k, const LofCopier::FileState& copied) {
        bool same = copied.atEnd == copied.atOpen && !copied.longer && copied.copied == copied.size;
        if (r_.Hashing && digests_[k - 1]) {
            const FileDigest& d = *digests_[k - 1];
            same = same && d.Bytes == copied.size && d.Before == copied.atOpen &&
                   d.After == copied.atOpen;
        }
        if (!same)
            throw JobFailure(FormatTr(Rs::changed_while_joined, r_.Paths[k - 1]));
    }

    // The index and the trailer are appended to the data; the LOFx then gets its name.
    void AssembleLofx() {
        log_.Write(Tr(Rs::start_creating_lofx));
        File& index = lofi_.Stream();
        File& lofx = lof_.Stream();
        const std::int64_t indexLength = index.Size();
        index.Seek(0);
        lofx.Seek(lofx.Size());
        std::vector<char> buffer(kCopyBlockSize);
        const std::int64_t copied = CopyBytes(index, lofx, indexLength, buffer,
                                              [&](std::int64_t) { return PumpUnlessAborted(); });
        // An abort before the LOFx has its name leaves nothing: an earlier LOFx stays.
        if (Aborted()) {
            lof_.Discard();
            lofi_.Discard();
            return;
        }
        if (copied != indexLength)
            throw FileError(out_->lofi, "the index could not be read back whole");
        unsigned char trailer[kTrailerSize];
        auto value = static_cast<std::uint64_t>(indexLength);
        for (auto& byte : trailer) {
            byte = static_cast<unsigned char>(value & 0xFF);
            value >>= 8;
        }
        lofx.Write(trailer, sizeof trailer);
        // The LOFx takes the place of a LOF and LOFi of its name in the same commit: an earlier
        // pair is never left beside it to be read for the set, and a kill leaves the pair or
        // the LOFx, never neither.
        PendingOutputs set;
        set.Add(lof_);
        set.Remove(out_->lof);
        set.Remove(out_->lofi);
        CommitSet(set);
        Committed();
        lofi_.Discard();
        log_.Write(Tr(Rs::lofx_created));
    }

    // Commits the set in the folder's lock, after finishing or undoing a commit of the set
    // that another join left half done since this one began.
    void CommitSet(PendingOutputs& outputs) {
        // What fails from here is a name of the set itself (a folder under the LOFi's name
        // that a LOFx is to take the place of), and is told as such.
        atSetNames_ = true;
        const std::string folder = ExtractFilePath(out_->lof);
        const FolderLock lock(folder.empty() ? std::string(".") : folder);
        RecoverInterruptedJoin(out_->lofi, lock);
        outputs.Commit(lock);
    }

    const JoinRequest& r_;
    std::size_t n_;
    bool atSetNames_ = false; // the commit names the set's files
    std::optional<JoinOutputs> out_;
    std::vector<std::string> hashes_;
    std::vector<std::optional<FileDigest>> digests_;
    std::vector<std::shared_ptr<HashTask>> tasks_;
    std::size_t ahead_ = 0;              // the files up to here have been handed to the workers
    std::size_t inFlight_ = 0;           // digests handed to the workers and not yet taken
    std::unique_ptr<Digester> digester_; // for the files hashed on this thread
    // The sizes of the inputs when the hashing began: which digests go to the workers.
    std::vector<std::int64_t> sizes_;
    OutputFile lof_;  // the LOF, or with LOFx on the LOFx being made
    OutputFile lofi_; // the LOFi, or with LOFx on the index until it is appended
    // Declared after the files it writes to, so that it is stopped before they go.
    std::optional<LofCopier> copier_;
};

} // namespace

std::string JoinLofPath(const JoinRequest& request) {
    if (!request.OutputBase.empty())
        return LofPathFor(request.OutputBase);
    return request.Paths.empty() ? std::string() : LofPathFor(request.Paths.front());
}

std::optional<Refusal> CheckJoinStart(const JoinRequest& request) {
    if (request.Paths.empty())
        return Refusal{Tr(Rs::please_load_some_files)};
    // Only regular files are joined: a FIFO or a device would never end, or hang the job.
    // One look at each input for the usual case, a regular file.
    std::vector<bool> present(request.Paths.size());
    for (std::size_t k = 0; k < request.Paths.size(); ++k) {
        const std::string& input = request.Paths[k];
        present[k] = FileExists(input);
        if (present[k])
            continue;
        if (IsSpecialFile(input))
            return Refusal{FormatTr(Rs::not_a_regular_file, input)};
        if (IsDirectory(input))
            return Refusal{.Message =
                               FileError(input, std::generic_category().message(EISDIR)).what(),
                           .Logged = true};
    }
    const JoinOutputs out(request);
    std::vector<const std::string*> outputs;
    if (request.MakeLOFx) {
        // The LOFx replaces a LOF and LOFi of its name: they are outputs too.
        outputs.push_back(&out.lofx);
        outputs.push_back(&out.lof);
        outputs.push_back(&out.lofi);
    } else {
        outputs.push_back(&out.lof);
        outputs.push_back(&out.lofi);
    }
    if (request.WriteLog)
        outputs.push_back(&out.log);
    // An output is one of the inputs when both name the same place, also before the output
    // exists, or when an existing output is the same file under another name (a hard link).
    std::vector<std::string> normalOutputs;
    std::vector<bool> existing;
    for (const std::string* output : outputs) {
        normalOutputs.push_back(NormalPath(*output));
        existing.push_back(FileExists(*output));
    }
    // An input that exists can only be an output that exists too, which its identity tells;
    // the path is worked out (a look at each of its folders) only for one that is missing.
    for (std::size_t k = 0; k < request.Paths.size(); ++k) {
        const std::string& input = request.Paths[k];
        const std::string normalInput = present[k] ? std::string() : NormalPath(input);
        for (std::size_t i = 0; i < outputs.size(); ++i)
            if ((!present[k] && SameNormalPath(normalInput, normalOutputs[i])) ||
                (present[k] && existing[i] && SameFile(*outputs[i], input)))
                return Refusal{FormatTr(Rs::output_is_input, *outputs[i])};
    }
    // A missing input is refused as every job refuses one, before anything is written.
    for (std::size_t k = 0; k < request.Paths.size(); ++k)
        if (!present[k])
            return Refusal{.Message = MissingPathMessage(request.Paths[k]), .Logged = true};
    return std::nullopt;
}

JobResult JoinFiles(const JoinRequest& request, JobProgress& progress) {
    Joiner joiner(request, progress);
    return joiner.Run();
}

} // namespace trevo
