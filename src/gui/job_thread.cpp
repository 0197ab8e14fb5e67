#include "job_thread.h"

#include "platform/threads.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace trevo {
namespace {

// The engine's side of a slot whose widgets live on another thread.
class QueuedProgress final : public JobProgress {
  public:
    QueuedProgress(SlotControl& slot, QObject* context) : slot_(slot), context_(context) {}

    void BeginJob() override {
        Wait([this] { slot_.BeginJob(); });
    }
    void RefuseJob(const std::string& message) override {
        Wait([this, &message] { slot_.RefuseJob(message); });
    }
    bool IsAbortRequested() const override { return slot_.IsAbortRequested(); }
    // The window's thread handles its own events; a bar move held back is sent once due.
    void PumpEvents() override { PostHeldMoves(false); }
    void SetStatus(const std::string& text) override {
        Post([this, text] { slot_.SetStatus(text); });
    }
    void SetBarRange(Bar bar, std::int32_t max) override {
        Post([this, bar, max] { slot_.SetBarRange(bar, max); });
    }
    // A copy moves the bar after every block. Each event posted wakes the window's thread,
    // which costs about as much as copying the block: a move goes out at most every
    // kMoveInterval, and not while the last one is still on its way (the window shows at
    // most one move every 30 ms in any case). A move held back goes out before the next
    // call of the job, or from PumpEvents once it is due.
    void SetBarPosition(Bar bar, std::int32_t position) override {
        BarMove& move = moves_[Index(bar)];
        move.position = position;
        move.held = true;
        PostHeldMove(move, bar, false);
    }
    void StepBar(Bar bar) override {
        Post([this, bar] { slot_.StepBar(bar); });
    }
    void ShowPhaseBytes(std::int64_t done, std::int64_t total) override {
        Post([this, done, total] { slot_.ShowPhaseBytes(done, total); });
    }
    std::string FinishJob(bool aborted) override {
        std::string text;
        Wait([this, aborted, &text] { text = slot_.FinishJob(aborted); });
        return text;
    }
    void AbandonJob() override {
        Wait([this] { slot_.AbandonJob(); });
    }

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kMoveInterval = std::chrono::milliseconds(10);

    // The job's thread alone uses these, but posted, which the window's thread clears.
    struct BarMove {
        std::int32_t position = 0;
        bool held = false; // position is newer than what was sent
        Clock::time_point sentAt{};
        std::atomic_bool posted{false}; // the last move sent is on its way
    };
    static int Index(Bar bar) { return bar == Bar::CurrentFile ? 0 : 1; }

    // Each move sent shows the position it was sent with: one that read the latest position
    // when it arrives could show a position of the next file under the last file's range.
    void PostHeldMove(BarMove& move, Bar bar, bool now) {
        if (!move.held)
            return;
        if (!now && move.posted.load())
            return;
        const Clock::time_point time = Clock::now();
        if (!now && time - move.sentAt < kMoveInterval)
            return;
        move.held = false;
        move.sentAt = time;
        move.posted.store(true);
        Send([this, &move, bar, position = move.position] {
            move.posted.store(false);
            slot_.SetBarPosition(bar, position);
        });
    }
    // Held moves go before any other call of the job (Post and Wait send them first), so
    // that the window shows every call in the order the job made it.
    void PostHeldMoves(bool now) {
        PostHeldMove(moves_[0], Bar::CurrentFile, now);
        PostHeldMove(moves_[1], Bar::AllFiles, now);
    }

    template <typename Call> void Post(Call call) {
        PostHeldMoves(true);
        Send(std::move(call));
    }
    template <typename Call> void Send(Call call) {
        QMetaObject::invokeMethod(context_, std::move(call), Qt::QueuedConnection);
    }
    // Calls that come after the queued ones are run after them, and the engine goes on only
    // once they have been.
    template <typename Call> void Wait(Call call) {
        PostHeldMoves(true);
        QMetaObject::invokeMethod(context_, std::move(call), Qt::BlockingQueuedConnection);
    }

    SlotControl& slot_;
    QObject* context_;
    BarMove moves_[2];
};

} // namespace

JobResult RunOnJobThread(SlotControl& slot, QObject* context,
                         const std::function<JobResult(JobProgress&)>& run) {
    QueuedProgress progress(slot, context);
    QEventLoop loop;
    JobResult result;
    std::exception_ptr error;
    // A thread the system refuses raises here, before the job has begun: the slot stays idle
    // and the click tells the failure.
    std::thread worker = StartThread(ThreadRole::Job, [&] {
        try {
            result = run(progress);
        } catch (...) {
            error = std::current_exception();
        }
        // Queued after every call of the job, so the loop ends once all of them are shown.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (error)
        std::rethrow_exception(error);
    return result;
}

void QueuedExtractReport::Post(std::function<void(ExtractReport&)> call) {
    QMetaObject::invokeMethod(
        context_, [this, call = std::move(call)] { call(target_); }, Qt::QueuedConnection);
}

void QueuedExtractReport::ClearInfo() {
    Post([](ExtractReport& r) { r.ClearInfo(); });
}

void QueuedExtractReport::AddInfoLine(const std::string& line) {
    Post([line](ExtractReport& r) { r.AddInfoLine(line); });
}

void QueuedExtractReport::AddWarning(const std::string& line) {
    Post([line](ExtractReport& r) { r.AddWarning(line); });
}

void QueuedExtractReport::EntryWritten(std::size_t k) {
    Post([k](ExtractReport& r) { r.EntryWritten(k); });
}

void QueuedExtractReport::EntryChecked(std::size_t k, EntryCheck check) {
    Post([k, check](ExtractReport& r) { r.EntryChecked(k, check); });
}

} // namespace trevo
