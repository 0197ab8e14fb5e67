#pragma once
// The two progress bars and the status line below the pages, which both job slots drive,
// and the event handling that keeps the window alive while a job runs on its thread.

#include "app/event_throttle.h"
#include "app/job_control.h"

class QLabel;
class QProgressBar;

namespace trevo {

class WidgetProgressPanel final : public ProgressPanel {
  public:
    WidgetProgressPanel(QProgressBar* currentFile, QProgressBar* allFiles, QLabel* status)
        : currentFile_(currentFile), allFiles_(allFiles), status_(status) {}

    // Handles pending events, at most every few milliseconds however often it is asked.
    void PumpEvents() override;
    void SetStatus(const std::string& text) override;

  protected:
    void ShowBar(Bar bar, std::int32_t max, std::int32_t position) override;

  private:
    QProgressBar* currentFile_;
    QProgressBar* allFiles_;
    QLabel* status_;
    EventThrottle throttle_;
};

} // namespace trevo
