/*
 * Fakes that write what an engine reports into the public fields of the owning
 * RecordingJobControl, which a test reads afterwards. Slot events are also turned into button and
 * side-control state, while panel calls go to the status and bar histories.
 */
#include "recording_job_control.h"

#include "text/texts.h"

namespace trevo::test::detail {

void RecordingPanel::PumpEvents() {
    // Counted before the callback, so onPump sees 1 during the first call.
    ++owner_.pumps;
    if (owner_.onPump)
        owner_.onPump(owner_);
}

void RecordingPanel::SetStatus(const std::string& text) {
    owner_.status = text;
    owner_.statuses.push_back(text);
}

void RecordingPanel::ShowBar(Bar bar, std::int32_t max, std::int32_t position) {
    const int i = RecordingJobControl::BarIndex(bar);
    // Only a change of maximum is stored: maxima 10, 10, 20 leave {10, 20}, while barPositions
    // gets all three positions.
    if (owner_.barMaxima[i].empty() || owner_.barMaxima[i].back() != max)
        owner_.barMaxima[i].push_back(max);
    owner_.barPositions[i].push_back(position);
}

void RecordingSlot::OnSlotEvent(SlotEvent event) {
    const int i = RecordingJobControl::SlotIndex(Slot());
    bool& sideEnabled =
        Slot() == JobSlot::Join ? owner_.joinControlsEnabled : owner_.splitControlsEnabled;
    owner_.slotEvents[i].push_back(event);
    switch (event) {
    case SlotEvent::Started:
        owner_.buttonCaption[i] = Tr(Rs::unit1abort);
        owner_.buttonEnabled[i] = true;
        sideEnabled = false;
        break;
    case SlotEvent::AbortRequested:
        owner_.buttonCaption[i] = Tr(Rs::unit1aborting);
        owner_.buttonEnabled[i] = false;
        break;
    // The button is left alone here: after an abort it keeps the aborting word and stays disabled
    // until Ready.
    case SlotEvent::Finished:
        sideEnabled = true;
        break;
    case SlotEvent::Ready:
        owner_.buttonCaption[i] = RecordingJobControl::IdleWord(Slot());
        owner_.buttonEnabled[i] = true;
        sideEnabled = true;
        break;
    }
}

void RecordingSlot::OnRefused(const std::string& message) {
    owner_.refusals.push_back(message);
}

} // namespace trevo::test::detail

namespace trevo::test {

std::string RecordingJobControl::IdleWord(JobSlot slot) {
    return Tr(slot == JobSlot::Join ? Rs::unit1join : Rs::unit1split);
}

} // namespace trevo::test
