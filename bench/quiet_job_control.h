#pragma once
// The job slots of the benchmark front ends: no window, nothing shown but a refusal's
// message. Asking for events still goes through the same throttle as in the program, so
// its cost is measured too.

#include "app/event_throttle.h"
#include "app/job_control.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace trevo::bench {

class QuietPanel final : public ProgressPanel {
  public:
    void PumpEvents() override { (void)throttle_.Due(); }
    void SetStatus(const std::string&) override {}

  protected:
    void ShowBar(Bar, std::int32_t, std::int32_t) override {}

  private:
    EventThrottle throttle_;
};

class QuietSlot final : public SlotControl {
  public:
    QuietSlot(JobSlot slot, ProgressPanel& panel) : SlotControl(slot, panel) {}

  protected:
    void ShowJobButton(const std::string&, bool) override {}
    void EnableSideControls(bool) override {}
    void ShowRefusal(const std::string& message) override {
        std::fprintf(stderr, "refused: %s\n", message.c_str());
    }
};

// A panel and the slot a front end runs its one job in.
struct QuietJob {
    explicit QuietJob(JobSlot which) : slot(which, panel) {}
    QuietPanel panel;
    QuietSlot slot;
};

} // namespace trevo::bench
