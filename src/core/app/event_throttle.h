#pragma once
// A time throttle for event handling: engines may ask for events as often as they like
// (before every block), but the window pays for a round of event handling only when
// enough time has passed since the last one.

#include <chrono>

namespace trevo {

class EventThrottle {
  public:
    using Clock = std::chrono::steady_clock;

    explicit EventThrottle(std::chrono::milliseconds interval = std::chrono::milliseconds(15))
        : interval_(interval) {}

    // True when the caller should handle events now; the next call is then due one
    // interval later.
    bool Due() {
        const auto now = Clock::now();
        if (started_ && now - last_ < interval_)
            return false;
        started_ = true;
        last_ = now;
        return true;
    }

    // Makes the next Due() answer true, for example when a job starts.
    void Reset() { started_ = false; }

  private:
    std::chrono::milliseconds interval_;
    bool started_ = false;
    Clock::time_point last_{};
};

} // namespace trevo
