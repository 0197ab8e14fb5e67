#pragma once
// The job machine that the window and the engines share: two job slots (join, and split
// for both extraction and plain split), each idle, running or aborting, and the status line
// and two progress bars that both slots drive. The rules live here once; the window only
// shows them (its job presenters and progress panel), and so do the test doubles.

#include "app/job.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace trevo {

enum class JobSlot { Join, Split };

// A slot is idle, running, or aborting (an abort was asked for and the engine has not yet
// seen it). The phase is kept as such, never read back from what a button shows.
enum class JobPhase { Idle, Running, Aborting };

// The status line and the two bars. A bar keeps its position inside its range, so steps
// past the maximum do not pile up.
class ProgressPanel {
  public:
    virtual ~ProgressPanel() = default;

    virtual void PumpEvents() = 0;
    virtual void SetStatus(const std::string& text) = 0;
    // A status that tells an outcome (a job done, aborted or failed, a set read, a file
    // measured): render gives its text in the current language, so that a front end can show
    // it again in another. By default it is shown as it reads now.
    virtual void SetOutcomeStatus(const std::function<std::string()>& render) {
        SetStatus(render());
    }

    void SetBarRange(Bar bar, std::int32_t max);
    void SetBarPosition(Bar bar, std::int32_t position);
    void StepBar(Bar bar);
    std::int32_t BarMax(Bar bar) const { return bars_[Index(bar)].max; }
    std::int32_t BarPosition(Bar bar) const { return bars_[Index(bar)].position; }

  protected:
    virtual void ShowBar(Bar bar, std::int32_t max, std::int32_t position) = 0;

  private:
    struct BarState {
        std::int32_t max = 100;
        std::int32_t position = 0;
    };
    static int Index(Bar bar) { return bar == Bar::CurrentFile ? 0 : 1; }
    void MoveBar(Bar bar, std::int32_t position);

    BarState bars_[2];
};

// What a slot tells its front end, in the words of jobs. The window shows them as its job
// button's word and its side controls; trevo-cli has nothing to show.
enum class SlotEvent {
    Started,        // a job began: it runs, and its abort may be asked for
    AbortRequested, // the abort was asked for; the engine has not yet seen it
    Finished,       // the job ran to its end, done or aborted: the slot is idle
    Ready,          // a click may start the next job: a start was cancelled or refused, an
                    // aborted job ended, or the outcome of a finished one has been told
};

// One job slot with its flags and the rules of its phases. A subclass shows the state from
// the slot's events, and a refused start's message.
class SlotControl : public JobProgress {
  public:
    SlotControl(JobSlot slot, ProgressPanel& panel) : slot_(slot), panel_(panel) {}

    JobSlot Slot() const { return slot_; }
    JobPhase Phase() const { return phase_; }
    bool IsRunning() const { return phase_ == JobPhase::Running; }
    // Running: the abort is asked for; the engine sees it at its next block.
    void RequestAbort();
    // A start refused by the caller's own checks, before any job ran.
    void CancelJob();
    // What a front end says once it has told a finished job's outcome: the slot is Ready.
    void OutcomeTold();
    void SetOutcomeStatus(const std::function<std::string()>& render) {
        panel_.SetOutcomeStatus(render);
    }

    void BeginJob() override;
    void RefuseJob(const std::string& message) override;
    // May be asked from the thread that runs the job.
    bool IsAbortRequested() const override { return abortRequested_.load(); }
    void PumpEvents() override { panel_.PumpEvents(); }
    void SetStatus(const std::string& text) override { panel_.SetStatus(text); }
    void SetBarRange(Bar bar, std::int32_t max) override { panel_.SetBarRange(bar, max); }
    void SetBarPosition(Bar bar, std::int32_t position) override {
        panel_.SetBarPosition(bar, position);
    }
    void StepBar(Bar bar) override { panel_.StepBar(bar); }
    std::string FinishJob(bool aborted) override;
    // FinishJob as the slot's abort request says.
    std::string FinishJob() { return FinishJob(abortRequested_.load()); }
    void AbandonJob() override;

    // The slot's status texts when its job is done or aborted.
    std::string DoneText() const;
    std::string AbortedText() const;

  protected:
    virtual void OnSlotEvent(SlotEvent event) = 0;
    // The message of a refused start (never empty when called).
    virtual void OnRefused(const std::string& message) = 0;

  private:
    JobSlot slot_;
    ProgressPanel& panel_;
    JobPhase phase_ = JobPhase::Idle;
    // Set by an abort request; stays set after the aborted job until the slot's next
    // BeginJob or CancelJob. Read by the job's thread while the window's thread sets it.
    std::atomic_bool abortRequested_ = false;
};

// The window's job control: both slots and the panel they share, addressed by slot.
class JobControl {
  public:
    JobControl(SlotControl& join, SlotControl& split, ProgressPanel& panel)
        : join_(join), split_(split), panel_(panel) {}

    SlotControl& Slot(JobSlot slot) { return slot == JobSlot::Join ? join_ : split_; }
    const SlotControl& Slot(JobSlot slot) const { return slot == JobSlot::Join ? join_ : split_; }
    ProgressPanel& Panel() { return panel_; }
    const ProgressPanel& Panel() const { return panel_; }

  private:
    SlotControl& join_;
    SlotControl& split_;
    ProgressPanel& panel_;
};

} // namespace trevo
