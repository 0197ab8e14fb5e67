#pragma once
// The job slot of trevo-cli: the core's progress interface drawn as one line on standard
// error (status, current file, percent, bytes, speed, time left), redrawn at most ten
// times a second, and Ctrl-C turned into the slot's abort request, so the engines stop
// through their own abort path. Output lines go through Console, which clears the line
// first.

#include "app/event_throttle.h"
#include "app/job_control.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace trevo::cli {

// How the line is shown: not at all, redrawn in place (a terminal), or as plain lines at
// most once a second (--progress into a file or a pipe).
enum class ProgressStyle { Off, Terminal, Lines };

class TerminalPanel final : public ProgressPanel {
  public:
    explicit TerminalPanel(ProgressStyle style);

    // Whether a progress line is shown at all: what only the line needs (the total bytes,
    // the item names) need not be worked out otherwise.
    bool ShowsProgress() const { return style_ != ProgressStyle::Off; }

    void PumpEvents() override;
    void SetStatus(const std::string& text) override;

    // The name of item k (from 1) of the job, for the line; none when not set.
    void SetItemNames(std::function<std::string(std::size_t k)> names) {
        names_ = std::move(names);
    }
    // The bytes the job copies or hashes in all; the percent, speed and time left then
    // cover the whole job instead of the current file.
    void SetTotalBytes(std::int64_t bytes) {
        totalBytes_ = bytes;
        sized_ = true;
    }
    // The job has given the current-file bar its range: until then (or a total), the line
    // shows no figures, which would be the bar's default range rather than any file's.
    void CurrentFileSized() { sized_ = true; }
    // Whether the current-file bar counts items (a hashing pass steps it once per file)
    // or 2048-byte blocks of the current file (copies set its position).
    void CountItems(bool items);
    // The bytes done of a phase that counts files (a hashing pass): the line then shows
    // percent, bytes, speed and time left of the phase as it does for a copy.
    void ShowPhaseBytes(std::int64_t done, std::int64_t total);
    // Takes the line off the screen, so that other output starts on a clean line.
    void Clear();
    // The job has ended: plain lines (--progress into a file or a pipe) get a last one with
    // the job's final status and all its bytes, so that the log ends where the job did.
    void Finish(bool completed);

  protected:
    void ShowBar(Bar bar, std::int32_t max, std::int32_t position) override;

  private:
    using Clock = std::chrono::steady_clock;
    std::string Line() const;
    double BytesSeconds() const;

    ProgressStyle style_;
    EventThrottle throttle_;
    std::string status_;
    std::function<std::string(std::size_t)> names_;
    std::int64_t totalBytes_ = 0;
    bool sized_ = false;
    bool countsItems_ = false;
    std::int64_t bytesMoved_ = 0;
    // The phase that counts files, in bytes: done, total, and when it began.
    std::int64_t phaseDone_ = 0;
    std::int64_t phaseTotal_ = 0;
    Clock::time_point phaseStart_ = Clock::now();
    std::int32_t lastBlocks_ = 0;
    Clock::time_point start_ = Clock::now();
    // Time spent copying or hashing bytes, without the hashing passes that show no bytes.
    Clock::duration bytesTime_{};
    Clock::time_point bytesSince_ = Clock::now();
    bool drawn_ = false;
    bool completed_ = false; // the job ended done: its figures are all of its bytes
};

class TerminalSlot final : public SlotControl {
  public:
    // The window's slot of the job, whose words end its log ("Join done", "Split aborted").
    TerminalSlot(JobSlot slot, TerminalPanel& panel) : SlotControl(slot, panel), panel_(panel) {}

    // A Ctrl-C that arrived asks the job to abort, as the window's Abort button does.
    void PumpEvents() override;
    bool IsAbortRequested() const override;
    void SetBarRange(Bar bar, std::int32_t max) override;
    void StepBar(Bar bar) override;
    void ShowPhaseBytes(std::int64_t done, std::int64_t total) override {
        panel_.ShowPhaseBytes(done, total);
    }

  protected:
    // Nothing to show: the command reports the outcome from the job's result.
    void OnSlotEvent(SlotEvent) override {}
    void OnRefused(const std::string&) override {}

  private:
    TerminalPanel& panel_;
};

// The panel and the slot a command runs its job in.
struct TerminalJob {
    TerminalJob(JobSlot which, ProgressStyle style) : panel(style), slot(which, panel) {}
    TerminalPanel panel;
    TerminalSlot slot;
};

} // namespace trevo::cli
