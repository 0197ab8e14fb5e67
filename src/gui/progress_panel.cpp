/*
 * Shows a job's progress on two bars and a status label, limiting how often each bar is repainted.
 * ShowBar paints a position at once or leaves it pending; PaintPending, run by a single-shot timer
 * and by PumpEvents, paints it once that bar's interval has passed. Status texts are kept apart
 * from the label, so they can be rendered again.
 */
#include "progress_panel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

namespace trevo {

WidgetProgressPanel::WidgetProgressPanel(QProgressBar* currentFile, QProgressBar* allFiles,
                                         QLabel* status)
    : status_(status) {
    bars_[0].widget = currentFile;
    bars_[1].widget = allFiles;
    pendingTimer_.setSingleShot(true);
    pendingTimer_.setInterval(int(kRepaintIntervalMs));
    QObject::connect(&pendingTimer_, &QTimer::timeout, currentFile, [this] { PaintPending(); });
}

void WidgetProgressPanel::PumpEvents() {
    if (!throttle_.Due())
        return;
    PaintPending();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WidgetProgressPanel::SetStatus(const std::string& text) {
    // The empty renderer makes RenderStatusAgain leave this text as it is.
    Current() = {text, {}};
    ShowStatus();
}

void WidgetProgressPanel::SetOutcomeStatus(const std::function<std::string()>& render) {
    Current() = {render(), render};
    ShowStatus();
}

void WidgetProgressPanel::ShowPageStatus(int page) {
    if (page < 0 || page >= 2 || page == page_)
        return;
    page_ = page;
    ShowStatus();
}

void WidgetProgressPanel::RenderStatusAgain() {
    for (Status& status : statuses_)
        if (status.render)
            status.text = status.render();
    ShowStatus();
}

void WidgetProgressPanel::ShowStatus() {
    status_->setText(QString::fromStdString(Current().text));
}

void WidgetProgressPanel::Paint(Shown& bar, std::int32_t max, std::int32_t position) {
    // An empty range would make the bar show a busy animation; an empty bar is meant.
    if (max != bar.max)
        bar.widget->setRange(0, max > 0 ? max : 1);
    bar.widget->setValue(position);
    bar.max = max;
    bar.position = position;
    // Drops an older waiting position, which the timer would otherwise paint over this newer one.
    bar.pending = false;
    bar.painted.start();
}

void WidgetProgressPanel::ShowBar(Bar which, std::int32_t max, std::int32_t position) {
    Shown& bar = bars_[which == Bar::CurrentFile ? 0 : 1];
    // Position 50 of 200 reports 0.25; an empty range reports 0.0 instead of dividing by zero.
    if (which == Bar::AllFiles && overallListener_)
        overallListener_(max > 0 ? std::clamp(double(position) / max, 0.0, 1.0) : 0.0);
    // Both ends skip the wait, so a finished bar is full at once.
    const bool atAnEnd = position <= 0 || position >= max;
    if (max != bar.max || atAnEnd || !bar.painted.isValid() ||
        bar.painted.elapsed() >= kRepaintIntervalMs) {
        Paint(bar, max, position);
        return;
    }
    bar.pendingPosition = position;
    bar.pending = true;
    // A job on its own thread may say nothing more for a long time (one large digest).
    if (!pendingTimer_.isActive())
        pendingTimer_.start();
}

void WidgetProgressPanel::PaintPending() {
    bool waiting = false;
    for (Shown& bar : bars_) {
        // bar.max still fits the waiting position, because ShowBar paints at once when the range
        // changes.
        if (bar.pending && bar.painted.elapsed() >= kRepaintIntervalMs)
            Paint(bar, bar.max, bar.pendingPosition);
        waiting = waiting || bar.pending;
    }
    // Each bar has its own interval, so one may be painted here while the other needs another
    // round.
    if (waiting && !pendingTimer_.isActive())
        pendingTimer_.start();
}

} // namespace trevo
