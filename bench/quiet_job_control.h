#pragma once
// The job slots of the benchmark front ends: no window, nothing shown but a refusal's
// message. Asking for events still goes through the same throttle as in the program, so
// its cost is measured too.

#include "app/event_throttle.h"
#include "app/job_control.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace trevo::bench {

class QuietPanel final : public ProgressPanel {
  public:
    // Also measures the longest time between two calls, which is the longest the window
    // would go without handling its events while this job runs.
    void PumpEvents() override {
        const auto now = std::chrono::steady_clock::now();
        if (started_ && now - last_ > longestGap_) {
            longestGap_ = now - last_;
            longestGapStatus_ = status_;
        }
        started_ = true;
        last_ = now;
        (void)throttle_.Due();
    }
    void SetStatus(const std::string& text) override { status_ = text; }
    // The status line shown when the longest gap ended.
    const std::string& LongestGapStatus() const { return longestGapStatus_; }
    double LongestGapMs() const {
        return std::chrono::duration<double, std::milli>(longestGap_).count();
    }

  protected:
    void ShowBar(Bar, std::int32_t, std::int32_t) override {}

  private:
    EventThrottle throttle_;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{};
    std::chrono::steady_clock::duration longestGap_{};
    std::string status_;
    std::string longestGapStatus_;
};

class QuietSlot final : public SlotControl {
  public:
    QuietSlot(JobSlot slot, ProgressPanel& panel) : SlotControl(slot, panel) {}

  protected:
    void OnSlotEvent(SlotEvent) override {}
    void OnRefused(const std::string& message) override {
        std::fprintf(stderr, "refused: %s\n", message.c_str());
    }
};

// A panel and the slot a front end runs its one job in. With TREVO_BENCH_GAPS set in the
// environment, the longest time between two rounds of events is printed at the end.
struct QuietJob {
    explicit QuietJob(JobSlot which) : slot(which, panel) {}
    ~QuietJob() {
        if (std::getenv("TREVO_BENCH_GAPS"))
            std::fprintf(stderr, "longest gap between events: %.1f ms (status \"%s\")\n",
                         panel.LongestGapMs(), panel.LongestGapStatus().c_str());
    }
    QuietPanel panel;
    QuietSlot slot;
};

} // namespace trevo::bench
