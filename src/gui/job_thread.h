#pragma once
// A job's engine on a thread of its own. The engine is plain blocking code; what it tells its
// slot (the start, the status line, the bars, the end) and its report reach the window's
// thread in order, through queued calls, and the window keeps handling its events (a click on
// Abort, a close, a signal) however long a single write, rename or digest takes.

#include "app/job_control.h"
#include "extract/extract_engine.h"

#include <QPointer>

#include <functional>

class QObject;

namespace trevo {

// Runs run on a new thread with a JobProgress that hands every call on to slot on the thread
// of context (the window's), and handles that thread's events until run has returned. Gives
// what run returned, or raises what it raised. The calls that answer something (the start,
// the end, a refusal) wait for the window's thread; the others do not. A thread that the
// system refuses raises std::system_error, and run has not been called.
JobResult RunOnJobThread(SlotControl& slot, QObject* context,
                         const std::function<JobResult(JobProgress&)>& run);

// An extraction report whose calls, made on the job's thread, reach target on the thread of
// context, in order.
class QueuedExtractReport final : public ExtractReport {
  public:
    QueuedExtractReport(QObject* context, ExtractReport& target)
        : context_(context), target_(target) {}

    void ClearInfo() override;
    void AddInfoLine(const std::string& line) override;
    void AddWarning(const std::string& line) override;
    void EntryWritten(std::size_t k) override;
    void EntryChecked(std::size_t k, EntryCheck check) override;

  private:
    void Post(std::function<void(ExtractReport&)> call);

    QPointer<QObject> context_;
    ExtractReport& target_;
};

} // namespace trevo
