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
    ShowJobButton(Tr(Rs::unit1abort), true);
    EnableSideControls(false);
}

void SlotControl::CancelJob() {
    phase_ = JobPhase::Idle;
    abortRequested_ = false;
    ShowJobButton(IdleWord(), true);
    EnableSideControls(true);
}

void SlotControl::RefuseJob(const std::string& message) {
    if (!message.empty())
        ShowRefusal(message);
    CancelJob();
}

void SlotControl::RequestAbort() {
    phase_ = JobPhase::Aborting;
    abortRequested_ = true;
    ShowJobButton(Tr(Rs::unit1aborting), false);
}

std::string SlotControl::FinishJob(bool aborted) {
    std::string text;
    if (aborted) {
        text = AbortedText();
        ShowJobButton(IdleWord(), true);
    } else {
        text = DoneText();
    }
    if (abortRequested_ && !aborted)
        ShowJobButton(IdleWord(), true); // an abort that came after the job was done
    SetStatus(text);
    // The abort request stays set until the slot's next BeginJob or CancelJob.
    phase_ = JobPhase::Idle;
    EnableSideControls(true);
    SetBarPosition(Bar::CurrentFile, 0);
    SetBarPosition(Bar::AllFiles, 0);
    return text;
}

void SlotControl::AbandonJob() {
    CancelJob();
    SetBarPosition(Bar::CurrentFile, 0);
    SetBarPosition(Bar::AllFiles, 0);
}

void SlotControl::ShowIdleButton() {
    ShowJobButton(IdleWord(), true);
}

std::string SlotControl::IdleWord() const {
    return Tr(slot_ == JobSlot::Join ? Rs::unit1join : Rs::unit1split);
}

std::string SlotControl::ButtonCaption() const {
    switch (phase_) {
    case JobPhase::Running:
        return Tr(Rs::unit1abort);
    case JobPhase::Aborting:
        return Tr(Rs::unit1aborting);
    case JobPhase::Idle:
        break;
    }
    return IdleWord();
}

std::string SlotControl::DoneText() const {
    return Tr(slot_ == JobSlot::Join ? Rs::join_done : Rs::split_done);
}

std::string SlotControl::AbortedText() const {
    return Tr(slot_ == JobSlot::Join ? Rs::join_aborted : Rs::split_aborted);
}

} // namespace trevo
