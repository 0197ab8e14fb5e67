#include "job_thread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QObject>

#include <atomic>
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
    // Nothing to do here: the window's thread handles its own events.
    void PumpEvents() override {}
    void SetStatus(const std::string& text) override {
        Post([this, text] { slot_.SetStatus(text); });
    }
    void SetBarRange(Bar bar, std::int32_t max) override {
        NextMoveAfter(bar);
        Post([this, bar, max] { slot_.SetBarRange(bar, max); });
    }
    // A copy moves the bar after every block: the moves that come while the window has not
    // yet shown the last one are merged into it, so that the window takes one event at a
    // time rather than one per block. The position shown is always the latest.
    void SetBarPosition(Bar bar, std::int32_t position) override {
        BarMove& move = moves_[Index(bar)];
        move.position.store(position);
        if (!move.posted.exchange(true))
            Post([this, &move, bar] {
                move.posted.store(false);
                slot_.SetBarPosition(bar, move.position.load());
            });
    }
    void StepBar(Bar bar) override {
        NextMoveAfter(bar);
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
    struct BarMove {
        std::atomic<std::int32_t> position{0};
        std::atomic_bool posted{false};
    };
    static int Index(Bar bar) { return bar == Bar::CurrentFile ? 0 : 1; }
    // A move asked for after a change of the bar's range or a step is shown after it.
    void NextMoveAfter(Bar bar) { moves_[Index(bar)].posted.store(false); }

    template <typename Call> void Post(Call call) {
        QMetaObject::invokeMethod(context_, std::move(call), Qt::QueuedConnection);
    }
    // Calls that come after the queued ones are run after them, and the engine goes on only
    // once they have been.
    template <typename Call> void Wait(Call call) {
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
    std::thread worker([&] {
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
