#include "app/job_control.h"

#include "text/texts.h"

#include <algorithm>

namespace trevo {

void ProgressPanel::MoveBar(Bar bar, std::int32_t position) {
    BarState& b = bars_[Index(bar)];
    b.position = std::clamp(position, 0, std::max(b.max, 0));
    ShowBar(bar, b.max, b.position);
}

void ProgressPanel::SetBarRange(Bar bar, std::int32_t max) {
    bars_[Index(bar)].max = max;
    MoveBar(bar, bars_[Index(bar)].position);
}

void ProgressPanel::SetBarPosition(Bar bar, std::int32_t position) {
    MoveBar(bar, position);
}

void ProgressPanel::StepBar(Bar bar) {
    const BarState& b = bars_[Index(bar)];
    if (b.position < b.max)
        MoveBar(bar, b.position + 1);
}

void SlotControl::BeginJob() {
    phase_ = JobPhase::Running;
    abortRequested_ = false;
    OnSlotEvent(SlotEvent::Started);
}

void SlotControl::CancelJob() {
    phase_ = JobPhase::Idle;
    abortRequested_ = false;
    OnSlotEvent(SlotEvent::Ready);
}

void SlotControl::RefuseJob(const std::string& message) {
    if (!message.empty())
        OnRefused(message);
    CancelJob();
}

void SlotControl::RequestAbort() {
    phase_ = JobPhase::Aborting;
    abortRequested_ = true;
    OnSlotEvent(SlotEvent::AbortRequested);
}

std::string SlotControl::FinishJob(bool aborted) {
    const std::string text = aborted ? AbortedText() : DoneText();
    panel_.SetOutcomeStatus([this, aborted] { return aborted ? AbortedText() : DoneText(); });
    // The abort request stays set until the slot's next BeginJob or CancelJob.
    phase_ = JobPhase::Idle;
    OnSlotEvent(SlotEvent::Finished);
    // An aborted job, or one whose abort came after it was done, has nothing more to tell:
    // the slot is ready at once. A finished one is ready once its outcome has been told.
    if (aborted || abortRequested_)
        OnSlotEvent(SlotEvent::Ready);
    SetBarPosition(Bar::CurrentFile, 0);
    SetBarPosition(Bar::AllFiles, 0);
    return text;
}

void SlotControl::AbandonJob() {
    CancelJob();
    SetBarPosition(Bar::CurrentFile, 0);
    SetBarPosition(Bar::AllFiles, 0);
}

void SlotControl::OutcomeTold() {
    OnSlotEvent(SlotEvent::Ready);
}

std::string SlotControl::DoneText() const {
    return Tr(slot_ == JobSlot::Join ? Rs::join_done : Rs::split_done);
}

std::string SlotControl::AbortedText() const {
    return Tr(slot_ == JobSlot::Join ? Rs::join_aborted : Rs::split_aborted);
}

} // namespace trevo
