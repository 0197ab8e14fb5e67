#pragma once
// A JobControl for engine tests: no window, every call recorded. A test can act inside
// PumpEvents (for example request the abort once a condition holds), as a user's click
// would arrive in the window.

#include "app/job_control.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace trevo::test {

class RecordingJobControl : public JobSlots {
  public:
    void PumpEvents() override;
    void SetStatus(const std::string& text) override;
    void EnableJoinControls(bool enabled) override { joinControlsEnabled = enabled; }
    void EnableSplitControls(bool enabled) override { splitControlsEnabled = enabled; }

    // Runs inside every PumpEvents call.
    std::function<void(RecordingJobControl&)> onPump;

    std::vector<std::string> statuses;
    std::string status;
    int pumps = 0;
    bool joinControlsEnabled = true;
    bool splitControlsEnabled = true;
    std::string buttonCaption[2];
    bool buttonEnabled[2] = {true, true};
    // Every position each bar showed, in order.
    std::vector<std::int32_t> barPositions[2];
    std::vector<std::int32_t> barMaxima[2];

    const std::string& Caption(JobSlot slot) const { return buttonCaption[SlotIndex(slot)]; }
    bool ButtonEnabled(JobSlot slot) const { return buttonEnabled[SlotIndex(slot)]; }
    static int SlotIndex(JobSlot slot) { return slot == JobSlot::Join ? 0 : 1; }
    static int BarIndex(Bar bar) { return bar == Bar::CurrentFile ? 0 : 1; }

  protected:
    void ShowJobButton(JobSlot slot, const std::string& caption, bool enabled) override;
    void ShowBar(Bar bar, std::int32_t max, std::int32_t position) override;
};

} // namespace trevo::test
