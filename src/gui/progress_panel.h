#pragma once
// The two progress bars and the status line below the pages, which both job slots drive,
// and the event handling that keeps the window alive while a job runs on its thread.

#include "app/event_throttle.h"
#include "app/job_control.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QLabel;
class QProgressBar;

namespace trevo {

class WidgetProgressPanel final : public ProgressPanel {
  public:
    WidgetProgressPanel(QProgressBar* currentFile, QProgressBar* allFiles, QLabel* status);

    // Handles pending events, at most every few milliseconds however often it is asked.
    void PumpEvents() override;
    void SetStatus(const std::string& text) override;
    void SetOutcomeStatus(const std::function<std::string()>& render) override;
    // The status line belongs to the job page shown (0: Join, 1: Split): each keeps its own
    // last status, which comes back when its page is shown again. Other pages have none of
    // their own and leave the line as it is.
    void ShowPageStatus(int page);
    // A new language: every status that tells an outcome is told again in it.
    void RenderStatusAgain();
    // Told each move of the all-files bar (its share done, 0 to 1), for showing the job's
    // progress outside the window.
    void SetOverallListener(std::function<void(double fraction)> listener) {
        overallListener_ = std::move(listener);
    }

  protected:
    // A bar paints itself at once whenever its value moves, which costs more than the copy
    // of a block: a move is shown at most every kRepaintInterval (the last one held back is
    // shown when the interval is over), while a new range, an empty and a full bar are
    // shown at once.
    void ShowBar(Bar bar, std::int32_t max, std::int32_t position) override;

  private:
    static constexpr qint64 kRepaintIntervalMs = 30;
    struct Shown {
        QProgressBar* widget = nullptr;
        std::int32_t max = -1;
        std::int32_t position = -1;
        std::int32_t pendingPosition = 0;
        bool pending = false;
        QElapsedTimer painted;
    };
    void Paint(Shown& bar, std::int32_t max, std::int32_t position);
    void PaintPending();

    struct Status {
        std::string text;
        std::function<std::string()> render; // empty: a step's text, shown as it was
    };
    Status& Current() { return statuses_[page_]; }
    void ShowStatus();

    Shown bars_[2];
    QTimer pendingTimer_;
    QLabel* status_;
    Status statuses_[2];
    int page_ = 0;
    std::function<void(double)> overallListener_;
    EventThrottle throttle_;
};

} // namespace trevo
