/*
 * Turns the progress calls of a running job into one line of text on standard error. TerminalSlot
 * receives the job's calls and tells the panel whether the current-file bar now stands for bytes
 * or for counted items; the panel keeps separate figures and clocks for the two. PumpEvents,
 * called again and again by the job, draws what Line builds from that state, no more often than
 * the throttle allows. The same call turns a recorded interrupt signal into a request to abort.
 */
#include "terminal_progress.h"

#include "app/progress_text.h"
#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "shown_text.h"
#include "terminal.h"

#include <algorithm>
#include <cinttypes>

namespace trevo::cli {
namespace {

// Divides by 1024 until the value is below it or the last unit is reached: 1536 gives "1.5 KiB",
// and sizes beyond TiB stay in TiB.
std::string Bytes(std::int64_t bytes) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    char buffer[32];
    if (unit == 0)
        std::snprintf(buffer, sizeof buffer, "%" PRId64 " B", bytes);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f %s", value, kUnits[unit]);
    return buffer;
}

// Rounds to the nearest second: 3725.4 becomes 3725 and shows as "1:02:05", 75 as "1:15".
std::string Duration(double seconds) {
    const auto total = static_cast<std::int64_t>(seconds + 0.5);
    char buffer[32];
    if (total >= 3600)
        std::snprintf(buffer, sizeof buffer, "%" PRId64 ":%02d:%02d", total / 3600,
                      static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
    else
        std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(total / 60),
                      static_cast<int>(total % 60));
    return buffer;
}

// Cuts the fraction off instead of rounding, so 99.9% shows as 99% and 100% appears only when all
// is done.
std::string Percent(double fraction) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%3d%%",
                  static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100));
    return buffer;
}

// A count in the status as the line writes every count, "[k/N]": the window's texts say
// "Hashing [2 of 5]" in the interface's language, the line's own count is "[2/5]".
std::string CountsAsFractions(const std::string& status) {
    const std::size_t open = status.rfind('[');
    if (open == std::string::npos || status.back() != ']')
        return status;
    // For "Hashing [2 of 5]" inside is "2 of 5", firstEnd is 1 and secondStart is 4, which gives
    // "Hashing [2/5]". Text that does not both start and end with digits, or is one number alone,
    // is left as it was.
    const std::string inside = status.substr(open + 1, status.size() - open - 2);
    const std::size_t firstEnd = inside.find_first_not_of("0123456789");
    const std::size_t secondStart = inside.find_last_not_of("0123456789");
    if (firstEnd == 0 || firstEnd == std::string::npos || secondStart == std::string::npos ||
        secondStart + 1 == inside.size())
        return status;
    return status.substr(0, open + 1) + inside.substr(0, firstEnd) + "/" +
           inside.substr(secondStart + 1) + "]";
}

} // namespace

// Lines that stay in a log come at most once a second, a line redrawn in place up to ten times.
TerminalPanel::TerminalPanel(ProgressStyle style)
    : style_(style),
      throttle_(std::chrono::milliseconds(style == ProgressStyle::Lines ? 1000 : 100)) {}

void TerminalPanel::SetStatus(const std::string& text) {
    status_ = text;
}

// A repeated call with the same mode returns early, since going on would restart the running
// clock.
void TerminalPanel::CountItems(bool items) {
    if (items == countsItems_)
        return;
    const auto now = Clock::now();
    if (items) {
        // The time spent on bytes is put aside here, so that the speed is not lowered by the time
        // spent counting items.
        bytesTime_ += now - bytesSince_;
        phaseDone_ = phaseTotal_ = 0;
        phaseStart_ = now;
    } else {
        bytesSince_ = now;
        // The bar still stands where the item count left it: no bytes were moved there.
        lastBlocks_ = BarPosition(Bar::CurrentFile);
    }
    countsItems_ = items;
}

// Adds up the climbs of the bar: from 0, the positions 3, 5, 0, 2 make 3 + 2 + 2 = 7 blocks. While
// items are counted the bar's steps are no blocks and must not be added.
void TerminalPanel::ShowBar(Bar bar, std::int32_t, std::int32_t position) {
    if (bar != Bar::CurrentFile || countsItems_)
        return;
    // Each file's copy climbs from 0; a lower position starts the next file.
    if (position > lastBlocks_)
        bytesMoved_ += static_cast<std::int64_t>(position - lastBlocks_) * kBarBlockBytes;
    lastBlocks_ = position;
}

void TerminalPanel::ShowPhaseBytes(std::int64_t done, std::int64_t total) {
    phaseDone_ = done;
    phaseTotal_ = total;
}

double TerminalPanel::BytesSeconds() const {
    auto time = bytesTime_;
    if (!countsItems_)
        time += Clock::now() - bytesSince_;
    return std::chrono::duration<double>(time).count();
}

// The figures come from one of three sources: the bytes of a counting phase, the elapsed time when
// that phase reports no bytes, or the bytes copied.
std::string TerminalPanel::Line() const {
    const std::int32_t allMax = BarMax(Bar::AllFiles);
    const std::int32_t allAt = BarPosition(Bar::AllFiles);
    const std::size_t item =
        static_cast<std::size_t>(countsItems_ ? BarPosition(Bar::CurrentFile) : allAt);
    std::string name = item > 0 && names_ ? names_(item) : std::string();
    std::string line = CountsAsFractions(status_);
    if (!countsItems_ && allMax > 1 && allAt > 0 && status_.find('[') == std::string::npos)
        line += " [" + std::to_string(allAt) + "/" + std::to_string(allMax) + "]";

    std::string figures;
    if (countsItems_ && phaseTotal_ > 0) {
        const std::int64_t done = std::min(phaseDone_, phaseTotal_);
        figures = Percent(static_cast<double>(done) / static_cast<double>(phaseTotal_)) + "  " +
                  Bytes(done) + " of " + Bytes(phaseTotal_);
        const double seconds = std::chrono::duration<double>(Clock::now() - phaseStart_).count();
        // Speed waits for half a second of data, and done above 0 keeps the division for the time
        // left from dividing by zero.
        if (seconds >= 0.5 && done > 0) {
            const double speed = static_cast<double>(done) / seconds;
            figures += "  " + Bytes(static_cast<std::int64_t>(speed)) + "/s";
            if (phaseTotal_ > done)
                figures +=
                    "  " + Duration(static_cast<double>(phaseTotal_ - done) / speed) + " left";
        }
    } else if (countsItems_) {
        figures = Duration(std::chrono::duration<double>(Clock::now() - start_).count());
    } else if (sized_) {
        std::int64_t done = bytesMoved_;
        std::int64_t total = totalBytes_;
        // Without a total for the job, percentage and time left cover the current file, while the
        // speed below still comes from all bytes moved.
        if (total <= 0) { // the current file alone
            done = static_cast<std::int64_t>(BarPosition(Bar::CurrentFile)) * kBarBlockBytes;
            total = static_cast<std::int64_t>(BarMax(Bar::CurrentFile)) * kBarBlockBytes;
        }
        done = std::min(done, std::max<std::int64_t>(total, 0));
        // A completed job shows its full total even when the blocks counted fall short of it.
        if (completed_)
            done = std::max<std::int64_t>(total, 0);
        if (total > 0)
            figures = Percent(static_cast<double>(done) / static_cast<double>(total)) + "  " +
                      Bytes(done) + " of " + Bytes(total);
        const double seconds = BytesSeconds();
        if (seconds >= 0.5 && bytesMoved_ > 0) {
            // With 25 of 100 MiB moved in 5 seconds this is 5 MiB/s, and the remaining 75 MiB show
            // as "0:15 left".
            const double speed = static_cast<double>(bytesMoved_) / seconds;
            figures += "  " + Bytes(static_cast<std::int64_t>(speed)) + "/s";
            if (total > done)
                figures += "  " + Duration(static_cast<double>(total - done) / speed) + " left";
        }
    }
    // The name takes what the terminal has left.
    const std::size_t columns = static_cast<std::size_t>(
        style_ == ProgressStyle::Terminal ? std::max(TerminalColumns(), 20) : 200);
    // The 4 stands for the two double spaces around the name.
    const std::size_t used = line.size() + figures.size() + 4;
    const auto add = [&line](const std::string& part) {
        if (!part.empty())
            line += (line.empty() ? "" : "  ") + part;
    };
    // This test leaves room at 8 or more, so room - 3 cannot wrap below zero. With 80 columns and
    // 50 used, room is 29 and a longer name keeps at most 26 bytes before the dots.
    if (!name.empty() && used + 8 < columns) {
        name = ShownText(ExtractFileName(name));
        const std::size_t room = columns - used - 1;
        if (name.size() > room)
            name = std::string(CutUtf8(name, room - 3)) + "...";
        add(name);
    }
    add(figures);
    // One column stays free, because a line that wrapped could not be redrawn from its start.
    return std::string(CutUtf8(line, columns - 1));
}

void TerminalPanel::PumpEvents() {
    if (style_ == ProgressStyle::Off || !throttle_.Due())
        return;
    const std::string line = Line();
    if (style_ == ProgressStyle::Terminal)
        RedrawLine(line);
    else
        WriteText(stderr, line + '\n');
    // Only a line drawn in place has to be erased later by Clear.
    drawn_ = style_ == ProgressStyle::Terminal;
}

// Writes the last line past the throttle; completed_ must be set first because Line reads it.
void TerminalPanel::Finish(bool completed) {
    if (style_ != ProgressStyle::Lines)
        return;
    completed_ = completed;
    WriteText(stderr, Line() + '\n');
}

void TerminalPanel::Clear() {
    if (!drawn_)
        return;
    RedrawLine({});
    drawn_ = false;
}

// The signal handler only records the signal, so the abort is requested here, on the job's own
// calls.
void TerminalSlot::PumpEvents() {
    if (InterruptSignal() != 0 && IsRunning())
        RequestAbort();
    panel_.PumpEvents();
}

// Looks at the signal itself too, so an abort is seen even before the next PumpEvents.
bool TerminalSlot::IsAbortRequested() const {
    return SlotControl::IsAbortRequested() || InterruptSignal() != 0;
}

// A new range for the current-file bar means bytes follow. The panel changes mode before the base
// call, while the bar still has the position that CountItems must remember.
void TerminalSlot::SetBarRange(Bar bar, std::int32_t max) {
    if (bar == Bar::CurrentFile) {
        panel_.CountItems(false);
        panel_.CurrentFileSized();
    }
    SlotControl::SetBarRange(bar, max);
}

// Single steps of this bar mean counted items; the mode changes first so that ShowBar does not
// take a step for a copied block.
void TerminalSlot::StepBar(Bar bar) {
    if (bar == Bar::CurrentFile)
        panel_.CountItems(true);
    SlotControl::StepBar(bar);
}

} // namespace trevo::cli
