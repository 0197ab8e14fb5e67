#pragma once
// A job control for engine tests: no window, every call recorded. A test can act inside
// PumpEvents (for example request the abort once a condition holds), as a user's click
// would arrive in the window. Engines get one slot of it: jc.JoinSlot() or jc.SplitSlot().

#include "app/job_control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trevo::test {

class RecordingJobControl;

namespace detail {

class RecordingPanel final : public ProgressPanel {
  public:
    explicit RecordingPanel(RecordingJobControl& owner) : owner_(owner) {}
    void PumpEvents() override;
    void SetStatus(const std::string& text) override;

  protected:
    void ShowBar(Bar bar, std::int32_t max, std::int32_t position) override;

  private:
    RecordingJobControl& owner_;
};

class RecordingSlot final : public SlotControl {
  public:
    RecordingSlot(JobSlot slot, ProgressPanel& panel, RecordingJobControl& owner)
        : SlotControl(slot, panel), owner_(owner) {}

  protected:
    // Shows the events as the window's presenter does: the button's word and whether it and
    // the side controls are enabled.
    void OnSlotEvent(SlotEvent event) override;
    void OnRefused(const std::string& message) override;

  private:
    RecordingJobControl& owner_;
};

// The parts are built before the JobControl that refers to them.
struct RecordingParts {
    explicit RecordingParts(RecordingJobControl& owner)
        : panel(owner), join(JobSlot::Join, panel, owner), split(JobSlot::Split, panel, owner) {}
    RecordingPanel panel;
    RecordingSlot join;
    RecordingSlot split;
};

} // namespace detail

class RecordingJobControl : private detail::RecordingParts, public JobControl {
  public:
    RecordingJobControl() : detail::RecordingParts(*this), JobControl(join, split, panel) {}
    RecordingJobControl(const RecordingJobControl&) = delete;
    RecordingJobControl& operator=(const RecordingJobControl&) = delete;

    SlotControl& JoinSlot() { return Slot(JobSlot::Join); }
    SlotControl& SplitSlot() { return Slot(JobSlot::Split); }

    // Runs inside every PumpEvents call.
    std::function<void(RecordingJobControl&)> onPump;

    std::vector<std::string> statuses;
    std::string status;
    int pumps = 0;
    bool joinControlsEnabled = true;
    bool splitControlsEnabled = true;
    std::string buttonCaption[2];
    bool buttonEnabled[2] = {true, true};
    // The messages of refused starts, in order.
    std::vector<std::string> refusals;
    // Every event each slot told, in order.
    std::vector<SlotEvent> slotEvents[2];
    // Every position each bar showed, in order.
    std::vector<std::int32_t> barPositions[2];
    std::vector<std::int32_t> barMaxima[2];

    // The job button's word when idle, as the window shows it.
    static std::string IdleWord(JobSlot slot);
    const std::string& Caption(JobSlot slot) const { return buttonCaption[SlotIndex(slot)]; }
    bool ButtonEnabled(JobSlot slot) const { return buttonEnabled[SlotIndex(slot)]; }
    static int SlotIndex(JobSlot slot) { return slot == JobSlot::Join ? 0 : 1; }
    static int BarIndex(Bar bar) { return bar == Bar::CurrentFile ? 0 : 1; }
};

} // namespace trevo::test
