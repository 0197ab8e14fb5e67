/*
 * Checks a slot's flags, button, controls and bars after a failed job, and counts open descriptors
 * so that callers can compare the number before and after.
 */
#include "job_checks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace trevo::test {

void ExpectAbandoned(const RecordingJobControl& jc, JobSlot slot) {
    EXPECT_FALSE(jc.Slot(slot).IsRunning());
    EXPECT_FALSE(jc.Slot(slot).IsAbortRequested());
    EXPECT_EQ(jc.Caption(slot), jc.IdleWord(slot));
    EXPECT_TRUE(jc.ButtonEnabled(slot));
    EXPECT_TRUE(slot == JobSlot::Join ? jc.joinControlsEnabled : jc.splitControlsEnabled);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::AllFiles), 0);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::CurrentFile), 0);
    EXPECT_NE(jc.status, jc.Slot(slot).DoneText());
}

std::size_t OpenDescriptors() {
#ifdef __linux__
    std::size_t n = 0;
    // The iterator's own descriptor on this folder is counted too, which does no harm when two
    // such counts are compared.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
#else
    return 0;
#endif
}

} // namespace trevo::test
