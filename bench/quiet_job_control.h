#pragma once
// The job control of the benchmark front ends: no window, nothing shown. Asking for events
// still goes through the same throttle as in the program, so its cost is measured too.

#include "app/event_throttle.h"
#include "app/job_control.h"

#include <cstdint>
#include <string>

namespace trevo::bench {

class QuietJobControl : public JobSlots {
  public:
    void PumpEvents() override { (void)throttle_.Due(); }
    void SetStatus(const std::string&) override {}
    void EnableJoinControls(bool) override {}
    void EnableSplitControls(bool) override {}

  protected:
    void ShowJobButton(JobSlot, const std::string&, bool) override {}
    void ShowBar(Bar, std::int32_t, std::int32_t) override {}

  private:
    EventThrottle throttle_;
};

} // namespace trevo::bench
