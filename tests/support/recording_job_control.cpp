#include "recording_job_control.h"

namespace trevo::test {

void RecordingJobControl::PumpEvents() {
    ++pumps;
    if (onPump)
        onPump(*this);
}

void RecordingJobControl::SetStatus(const std::string& text) {
    status = text;
    statuses.push_back(text);
}

void RecordingJobControl::ShowJobButton(JobSlot slot, const std::string& caption, bool enabled) {
    buttonCaption[SlotIndex(slot)] = caption;
    buttonEnabled[SlotIndex(slot)] = enabled;
}

void RecordingJobControl::ShowBar(Bar bar, std::int32_t max, std::int32_t position) {
    const int i = BarIndex(bar);
    if (barMaxima[i].empty() || barMaxima[i].back() != max)
        barMaxima[i].push_back(max);
    barPositions[i].push_back(position);
}

} // namespace trevo::test
