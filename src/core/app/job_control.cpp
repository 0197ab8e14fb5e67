#include "app/job_control.h"

#include "desktop/texts.h"

#include <algorithm>

namespace trevo {

bool JobSlots::IsRunning(JobSlot slot) const {
    return slots_[Index(slot)].running;
}

bool JobSlots::IsAbortRequested(JobSlot slot) const {
    return slots_[Index(slot)].abortRequested;
}

void JobSlots::EnableSideControls(JobSlot slot, bool enabled) {
    if (slot == JobSlot::Join)
        EnableJoinControls(enabled);
    else
        EnableSplitControls(enabled);
}

void JobSlots::BeginJob(JobSlot slot) {
    slots_[Index(slot)] = {true, false};
    ShowJobButton(slot, Tr(Rs::unit1abort), true);
    EnableSideControls(slot, false);
}

void JobSlots::CancelJob(JobSlot slot) {
    slots_[Index(slot)] = {false, false};
    ShowJobButton(slot, IdleWord(slot), true);
    EnableSideControls(slot, true);
}

void JobSlots::RequestAbort(JobSlot slot) {
    slots_[Index(slot)] = {false, true};
    ShowJobButton(slot, Tr(Rs::unit1aborting), false);
}

std::string JobSlots::FinishJob(JobSlot slot) {
    std::string text;
    if (slots_[Index(slot)].abortRequested) {
        text = AbortedText(slot);
        ShowJobButton(slot, IdleWord(slot), true);
    } else {
        text = DoneText(slot);
    }
    SetStatus(text);
    // The abort request stays set until the slot's next BeginJob or CancelJob.
    slots_[Index(slot)].running = false;
    EnableSideControls(slot, true);
    SetBarPosition(Bar::CurrentFile, 0);
    SetBarPosition(Bar::AllFiles, 0);
    return text;
}

void JobSlots::ShowIdleButton(JobSlot slot) {
    ShowJobButton(slot, IdleWord(slot), true);
}

void JobSlots::MoveBar(Bar bar, std::int32_t position) {
    BarState& b = bars_[Index(bar)];
    b.position = std::clamp(position, 0, std::max(b.max, 0));
    ShowBar(bar, b.max, b.position);
}

void JobSlots::SetBarRange(Bar bar, std::int32_t max) {
    bars_[Index(bar)].max = max;
    MoveBar(bar, bars_[Index(bar)].position);
}

void JobSlots::SetBarPosition(Bar bar, std::int32_t position) {
    MoveBar(bar, position);
}

void JobSlots::StepBar(Bar bar) {
    const BarState& b = bars_[Index(bar)];
    if (b.position < b.max)
        MoveBar(bar, b.position + 1);
}

std::string JobSlots::IdleWord(JobSlot slot) {
    return Tr(slot == JobSlot::Join ? Rs::unit1join : Rs::unit1split);
}

std::string JobSlots::DoneText(JobSlot slot) {
    return Tr(slot == JobSlot::Join ? Rs::join_done : Rs::split_done);
}

std::string JobSlots::AbortedText(JobSlot slot) {
    return Tr(slot == JobSlot::Join ? Rs::join_aborted : Rs::split_aborted);
}

void AbandonJob(JobControl& jc, JobSlot slot) {
    jc.CancelJob(slot);
    jc.SetBarPosition(Bar::CurrentFile, 0);
    jc.SetBarPosition(Bar::AllFiles, 0);
}

} // namespace trevo
