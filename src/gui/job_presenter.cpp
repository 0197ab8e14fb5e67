#include "job_presenter.h"

#include "job_thread.h"
#include "message_box.h"
#include "mnemonics.h"

#include "app/exit_status.h"
#include "text/texts.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QString>

#include <exception>
#include <utility>

namespace trevo {

JobPresenter::JobPresenter(JobSlot slot, ProgressPanel& panel, QPushButton* button, QWidget* owner)
    : QObject(owner), SlotControl(slot, panel), button_(button), owner_(owner) {}

void JobPresenter::ApplyTexts() {
    SetCaption(button_, QString::fromStdString(ButtonCaption()));
}

void JobPresenter::Click(const Run& run) {
    // While a job's thread runs, a click only asks for the abort (once the job has ended and
    // until its outcome has been told, it does nothing).
    if (IsRunning() || jobThreadRunning_) {
        if (IsRunning())
            RequestAbort();
        return;
    }
    const bool fromCommandLine = std::exchange(nextFromCommandLine_, false);
    refusal_.clear();
    JobResult result;
    QString failure;
    try {
        jobThreadRunning_ = true;
        const auto ended = qScopeGuard([this] { jobThreadRunning_ = false; });
        result = RunOnJobThread(*this, this, run);
    } catch (const std::exception& error) {
        // The job's frame has closed its files and put the slot back; an engine that
        // left without it is put back here.
        if (Phase() != JobPhase::Idle)
            AbandonJob();
        failure = QString::fromStdString(error.what());
    }

    if (!failure.isEmpty()) {
        // The status line says how the job ended, not the step it was at.
        SetOutcomeStatus([text = failure.toStdString()] { return text; });
    }
    if (failure.isEmpty() && result.Outcome == JobOutcome::Refused) {
        // The refusal's message is shown over a window at rest; a refused start never closes
        // the window.
        if (!refusal_.isEmpty())
            MessageBox::Show(owner_, std::exchange(refusal_, {}));
        if (fromCommandLine)
            emit commandLineJobEnded(ExitStatusFor(result), true);
        return;
    }
    OutcomeTold();
    emit outcomeKnown(failure);
    // What the user must know after the job: its failure, the files that failed their
    // check, or a note. A job from the command line prints it instead of waiting on a box.
    QStringList toTell;
    if (!failure.isEmpty())
        toTell << failure;
    if (!result.FailedCheck.empty())
        toTell << QString::fromStdString(result.FailedCheck);
    for (const std::string& note : result.Notes)
        toTell << QString::fromStdString(note);
    for (const QString& text : toTell) {
        if (fromCommandLine)
            MessageBox::Print(text);
        else
            MessageBox::Show(owner_, text);
    }
    if (fromCommandLine)
        emit commandLineJobEnded(failure.isEmpty() ? ExitStatusFor(result) : int(kExitFailed),
                                 false);
    // A window that closes when the job is done closes once its messages have been read.
    MessageBox::AfterBoxes(this, [this] { emit jobEnded(); });
}

void JobPresenter::OnSlotEvent(SlotEvent event) {
    switch (event) {
    case SlotEvent::Started:
        ShowJobButton(Tr(Rs::unit1abort), true);
        EnableSideControls(false);
        break;
    case SlotEvent::AbortRequested:
        // Disabled until the engine has seen the abort.
        ShowJobButton(Tr(Rs::unit1aborting), false);
        break;
    case SlotEvent::Finished:
        // The button keeps "Abort" until the outcome has been told (a click in between does
        // nothing).
        EnableSideControls(true);
        break;
    case SlotEvent::Ready:
        ShowJobButton(IdleWord(), true);
        EnableSideControls(true);
        break;
    }
}

void JobPresenter::OnRefused(const std::string& message) {
    // Refused while the job's thread makes its start checks: the button still reads "Abort"
    // and the side controls rest until the slot is idle again, so the message waits for that.
    if (jobThreadRunning_) {
        refusal_ = QString::fromStdString(message);
        return;
    }
    MessageBox::Show(owner_, QString::fromStdString(message));
}

std::string JobPresenter::IdleWord() const {
    return Tr(Slot() == JobSlot::Join ? Rs::unit1join : Rs::unit1split);
}

std::string JobPresenter::ButtonCaption() const {
    switch (Phase()) {
    case JobPhase::Running:
        return Tr(Rs::unit1abort);
    case JobPhase::Aborting:
        return Tr(Rs::unit1aborting);
    case JobPhase::Idle:
        break;
    }
    return IdleWord();
}

void JobPresenter::ShowJobButton(const std::string& caption, bool enabled) {
    SetCaption(button_, QString::fromStdString(caption));
    button_->setEnabled(enabled);
}

void JobPresenter::EnableSideControls(bool enabled) {
    for (QWidget* control : sideControls_)
        control->setEnabled(enabled);
}

} // namespace trevo
