#pragma once
// The job machine that the window and the three engines share: which of the two job
// slots runs, the user's abort request, the status line and the two progress bars.
// Engines see only JobControl; JobSlots keeps the state rules in one place so that the
// window and the test doubles behave alike.

#include <cstdint>
#include <string>

namespace trevo {

enum class JobSlot { Join, Split };
enum class Bar { CurrentFile, AllFiles };

class JobControl {
  public:
    virtual ~JobControl() = default;

    virtual bool IsRunning(JobSlot slot) const = 0;
    virtual void BeginJob(JobSlot slot) = 0;
    virtual void CancelJob(JobSlot slot) = 0;
    virtual void RequestAbort(JobSlot slot) = 0;
    virtual bool IsAbortRequested(JobSlot slot) const = 0;
    // Handles pending window events; engines may call it as often as they like.
    virtual void PumpEvents() = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetBarRange(Bar bar, std::int32_t max) = 0;
    virtual void SetBarPosition(Bar bar, std::int32_t position) = 0;
    virtual void StepBar(Bar bar) = 0;
    // Common end of every engine; returns the final status text for the engine's log.
    virtual std::string FinishJob(JobSlot slot) = 0;
    virtual void EnableJoinControls(bool enabled) = 0;
    virtual void EnableSplitControls(bool enabled) = 0;
};

// The flag and bar rules of both slots. A subclass only shows the state: the job button,
// the bars, the status line and the side controls.
class JobSlots : public JobControl {
  public:
    bool IsRunning(JobSlot slot) const override;
    void BeginJob(JobSlot slot) override;
    void CancelJob(JobSlot slot) override;
    void RequestAbort(JobSlot slot) override;
    bool IsAbortRequested(JobSlot slot) const override;
    void SetBarRange(Bar bar, std::int32_t max) override;
    void SetBarPosition(Bar bar, std::int32_t position) override;
    void StepBar(Bar bar) override;
    std::string FinishJob(JobSlot slot) override;

    // What a click handler does once its engine has returned: the button shows the idle word.
    void ShowIdleButton(JobSlot slot);

    std::int32_t BarMax(Bar bar) const { return bars_[Index(bar)].max; }
    std::int32_t BarPosition(Bar bar) const { return bars_[Index(bar)].position; }

    // The texts a slot shows: its idle word, and its status texts when done or aborted.
    static std::string IdleWord(JobSlot slot);
    static std::string DoneText(JobSlot slot);
    static std::string AbortedText(JobSlot slot);

  protected:
    virtual void ShowJobButton(JobSlot slot, const std::string& caption, bool enabled) = 0;
    virtual void ShowBar(Bar bar, std::int32_t max, std::int32_t position) = 0;

  private:
    struct SlotState {
        bool running = false;
        bool abortRequested = false;
    };
    struct BarState {
        std::int32_t max = 100;
        std::int32_t position = 0;
    };
    static int Index(JobSlot slot) { return slot == JobSlot::Join ? 0 : 1; }
    static int Index(Bar bar) { return bar == Bar::CurrentFile ? 0 : 1; }
    void EnableSideControls(JobSlot slot, bool enabled);
    void MoveBar(Bar bar, std::int32_t position);

    SlotState slots_[2];
    BarState bars_[2];
};

// Returns a slot to idle after a file error ended its engine: flags cleared, button idle and
// enabled, side controls enabled, both bars at 0. The status line is left as it was, so it
// never claims that the job was done.
void AbandonJob(JobControl& jc, JobSlot slot);

} // namespace trevo
