#include "job_presenter.h"

#include "message_box.h"

#include <QPushButton>

#include <exception>
#include <utility>

namespace trevo {

JobPresenter::JobPresenter(JobSlot slot, ProgressPanel& panel, QPushButton* button, QWidget* owner)
    : QObject(owner), SlotControl(slot, panel), button_(button), owner_(owner) {}

void JobPresenter::ApplyTexts() {
    button_->setText(QString::fromStdString(ButtonCaption()));
}

void JobPresenter::Click(const Run& run) {
    if (IsRunning()) {
        RequestAbort();
        return;
    }
    const bool fromCommandLine = std::exchange(nextFromCommandLine_, false);
    JobResult result;
    QString failure;
    try {
        result = run(*this);
    } catch (const std::exception& error) {
        // The job's frame has closed its files and put the slot back; an engine that
        // left without it is put back here.
        if (Phase() != JobPhase::Idle)
            AbandonJob();
        failure = QString::fromStdString(error.what());
    }

    if (failure.isEmpty() && result.Outcome == JobOutcome::Refused) {
        // The refusal's message has been shown; a refused start never closes the window.
        if (fromCommandLine)
            emit commandLineJobEnded(2);
        return;
    }
    ShowIdleButton();
    if (!failure.isEmpty()) {
        if (fromCommandLine)
            MessageBox::Print(failure);
        else
            MessageBox::Show(owner_, failure);
    }
    if (fromCommandLine) {
        const bool done = failure.isEmpty() && result.Outcome == JobOutcome::Finished;
        emit commandLineJobEnded(done ? 0 : 1);
    }
    emit jobEnded();
}

void JobPresenter::ShowJobButton(const std::string& caption, bool enabled) {
    button_->setText(QString::fromStdString(caption));
    button_->setEnabled(enabled);
}

void JobPresenter::EnableSideControls(bool enabled) {
    for (QWidget* control : sideControls_)
        control->setEnabled(enabled);
}

void JobPresenter::ShowRefusal(const std::string& message) {
    MessageBox::Show(owner_, QString::fromStdString(message));
}

} // namespace trevo
