#include "recording_job_control.h"

namespace trevo::test::detail {

void RecordingPanel::PumpEvents() {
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
    if (owner_.barMaxima[i].empty() || owner_.barMaxima[i].back() != max)
        owner_.barMaxima[i].push_back(max);
    owner_.barPositions[i].push_back(position);
}

void RecordingSlot::ShowJobButton(const std::string& caption, bool enabled) {
    const int i = RecordingJobControl::SlotIndex(Slot());
    owner_.buttonCaption[i] = caption;
    owner_.buttonEnabled[i] = enabled;
}

void RecordingSlot::EnableSideControls(bool enabled) {
    (Slot() == JobSlot::Join ? owner_.joinControlsEnabled : owner_.splitControlsEnabled) = enabled;
}

void RecordingSlot::ShowRefusal(const std::string& message) {
    owner_.refusals.push_back(message);
}

} // namespace trevo::test::detail
