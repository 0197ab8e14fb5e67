#include "progress_panel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace trevo {

void WidgetProgressPanel::PumpEvents() {
    if (throttle_.Due())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WidgetProgressPanel::SetStatus(const std::string& text) {
    status_->setText(QString::fromStdString(text));
}

void WidgetProgressPanel::ShowBar(Bar bar, std::int32_t max, std::int32_t position) {
    QProgressBar* widget = bar == Bar::CurrentFile ? currentFile_ : allFiles_;
    // An empty range would make the bar show a busy animation; an empty bar is meant.
    widget->setRange(0, max > 0 ? max : 1);
    widget->setValue(position);
}

} // namespace trevo
