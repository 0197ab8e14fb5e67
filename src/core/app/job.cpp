#include "app/job.h"

#include "app/progress_text.h"
#include "formats/hash_file.h"
#include "text/texts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace trevo {

JobResult Job::Run() {
    progress_.BeginJob();
    std::optional<Refusal> refusal;
    try {
        refusal = CheckStart();
    } catch (const std::exception& error) {
        refusal = Refusal{error.what()};
    }
    if (refusal) {
        progress_.RefuseJob(refusal->Message);
        return {JobOutcome::Refused, refusal->Message, {}, {}};
    }

    bool aborted = false;
    try {
        DoWork();
        aborted = Aborted();
        const std::string text = progress_.FinishJob(aborted);
        log_.Write(text);
        log_.Close();
    } catch (const std::exception& error) {
        CloseQuietly();
        if (log_.IsOpen()) {
            try {
                log_.Write(error.what());
            } catch (...) {
                // The log itself may be what failed; the error raised below says why.
            }
            log_.CloseQuietly();
        }
        progress_.AbandonJob();
        throw;
    }
    JobResult result = std::move(result_);
    result.Outcome = aborted ? JobOutcome::Aborted : JobOutcome::Finished;
    return result;
}

std::string FailedCheckLine(const std::vector<std::string>& failed, std::size_t total) {
    if (failed.empty())
        return {};
    std::string items;
    for (const std::string& item : failed)
        items += (items.empty() ? "" : ", ") + item;
    return FormatTr(Rs::files_failed_the_check, std::to_string(failed.size()),
                    std::to_string(total), items);
}

std::optional<std::string> Job::HashWhileResponsive(const std::string& path) {
    return HashFile(path, [this] { return PumpUnlessAborted(); });
}

std::optional<std::string> Job::WaitForHashWhileResponsive(HashTask& task) {
    return WaitForHash(task, [this] { return PumpUnlessAborted(); });
}

void Job::RunWhileResponsive(const std::function<void()>& work) {
    auto done = std::async(std::launch::async, work);
    while (done.wait_for(kJobWaitSlice) != std::future_status::ready)
        progress_.PumpEvents();
    done.get();
}

bool Job::PumpUnlessAborted() {
    progress_.PumpEvents();
    return !progress_.IsAbortRequested();
}

namespace {

// A CopyBytes on a thread of its own. The thread that made it reads the bytes done, asks
// it to stop, and waits for its end in slices; whatever leaves the caller, the copy is
// stopped and its thread joined before the files it uses can go.
class BackgroundCopy {
  public:
    BackgroundCopy(File& in, File& out, std::int64_t count, std::vector<char>& buffer,
                   const SeeBytes& seeBytes)
        : thread_([&, count] { Run(in, out, count, buffer, seeBytes); }) {}
    ~BackgroundCopy() {
        Stop();
        if (thread_.joinable())
            thread_.join();
    }
    BackgroundCopy(const BackgroundCopy&) = delete;
    BackgroundCopy& operator=(const BackgroundCopy&) = delete;

    // True once the copy has ended, waiting at most interval for it.
    bool WaitForEnd(std::chrono::milliseconds interval) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, interval, [this] { return finished_; });
    }
    std::int64_t Done() const { return done_.load(std::memory_order_relaxed); }
    void Stop() { stop_.store(true, std::memory_order_relaxed); }
    bool StopAsked() const { return stop_.load(std::memory_order_relaxed); }
    // The bytes copied once the copy has ended; raises what the copy raised.
    std::int64_t Result() {
        if (thread_.joinable())
            thread_.join();
        if (error_)
            std::rethrow_exception(error_);
        return copied_;
    }

  private:
    void Run(File& in, File& out, std::int64_t count, std::vector<char>& buffer,
             const SeeBytes& seeBytes) {
        try {
            copied_ = CopyBytes(
                in, out, count, buffer,
                [this](std::int64_t done) {
                    done_.store(done, std::memory_order_relaxed);
                    return !stop_.load(std::memory_order_relaxed);
                },
                seeBytes);
        } catch (...) {
            error_ = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    bool finished_ = false;
    std::atomic<std::int64_t> done_{0};
    std::atomic_bool stop_{false};
    std::int64_t copied_ = 0;
    std::exception_ptr error_;
    // Started last, once everything it uses is in place.
    std::thread thread_;
};

// Digests are waited for through HashFile with their own interval: the window sees the same
// rhythm whatever the job waits on.
static_assert(kJobWaitSlice == kHashPumpInterval);

} // namespace

Job::CopyOutcome Job::CopyWhileResponsive(File& in, File& out, std::int64_t count,
                                          std::vector<char>& buffer, const SeeBytes& seeBytes) {
    if (!PumpUnlessAborted())
        return {0, true};
    CopyOutcome outcome;
    if (count <= static_cast<std::int64_t>(buffer.size())) {
        // One block: not worth a thread.
        outcome.copied = CopyBytes(
            in, out, count, buffer, [](std::int64_t) { return true; }, seeBytes);
    } else {
        BackgroundCopy copy(in, out, count, buffer, seeBytes);
        while (!copy.WaitForEnd(kJobWaitSlice)) {
            progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(copy.Done()));
            // Events are still handled while an aborted copy finishes its block.
            progress_.PumpEvents();
            if (Aborted())
                copy.Stop();
        }
        outcome.copied = copy.Result();
        outcome.aborted = copy.StopAsked();
    }
    progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(outcome.copied));
    return outcome;
}

} // namespace trevo
