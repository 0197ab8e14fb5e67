// The two job slots' state rules: idle, running, aborting, and the bars' clamping.
#include "recording_job_control.h"

#include "desktop/texts.h"

#include <gtest/gtest.h>

namespace trevo::test {
namespace {

struct SlotCase {
    JobSlot slot;
    const char* idle;
    const char* done;
    const char* aborted;
};

class JobSlotsTest : public ::testing::TestWithParam<SlotCase> {
  protected:
    bool SideEnabled() const {
        return GetParam().slot == JobSlot::Join ? jc.joinControlsEnabled : jc.splitControlsEnabled;
    }
    RecordingJobControl jc;
};

TEST_P(JobSlotsTest, RunsThenFinishes) {
    const auto slot = GetParam().slot;
    jc.BeginJob(slot);
    EXPECT_TRUE(jc.IsRunning(slot));
    EXPECT_FALSE(jc.IsAbortRequested(slot));
    EXPECT_EQ(jc.Caption(slot), "Abort");
    EXPECT_TRUE(jc.ButtonEnabled(slot));
    EXPECT_FALSE(SideEnabled());

    jc.SetBarRange(Bar::AllFiles, 3);
    jc.SetBarPosition(Bar::AllFiles, 2);
    EXPECT_EQ(jc.FinishJob(slot), GetParam().done);
    EXPECT_EQ(jc.status, GetParam().done);
    EXPECT_FALSE(jc.IsRunning(slot));
    EXPECT_TRUE(SideEnabled());
    EXPECT_EQ(jc.BarPosition(Bar::AllFiles), 0);
    EXPECT_EQ(jc.BarPosition(Bar::CurrentFile), 0);
    // A finished job leaves the caption to its click handler.
    EXPECT_EQ(jc.Caption(slot), "Abort");
    jc.ShowIdleButton(slot);
    EXPECT_EQ(jc.Caption(slot), GetParam().idle);
}

TEST_P(JobSlotsTest, AbortIsPendingUntilFinishAndStaysSetAfterwards) {
    const auto slot = GetParam().slot;
    jc.BeginJob(slot);
    jc.RequestAbort(slot);
    EXPECT_FALSE(jc.IsRunning(slot));
    EXPECT_TRUE(jc.IsAbortRequested(slot));
    EXPECT_EQ(jc.Caption(slot), "Aborting");
    EXPECT_FALSE(jc.ButtonEnabled(slot));

    EXPECT_EQ(jc.FinishJob(slot), GetParam().aborted);
    EXPECT_EQ(jc.Caption(slot), GetParam().idle);
    EXPECT_TRUE(jc.ButtonEnabled(slot));
    EXPECT_TRUE(SideEnabled());
    EXPECT_TRUE(jc.IsAbortRequested(slot)) << "kept until the next BeginJob or CancelJob";

    jc.BeginJob(slot);
    EXPECT_FALSE(jc.IsAbortRequested(slot));
}

TEST_P(JobSlotsTest, CancelReturnsToIdle) {
    const auto slot = GetParam().slot;
    jc.BeginJob(slot);
    jc.CancelJob(slot);
    EXPECT_FALSE(jc.IsRunning(slot));
    EXPECT_FALSE(jc.IsAbortRequested(slot));
    EXPECT_EQ(jc.Caption(slot), GetParam().idle);
    EXPECT_TRUE(SideEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Slots, JobSlotsTest,
    ::testing::Values(SlotCase{JobSlot::Join, "Join", "Join done", "Join aborted"},
                      SlotCase{JobSlot::Split, "Split", "Split done", "Split aborted"}));

TEST(JobSlotsBars, PositionsStayInsideTheRange) {
    RecordingJobControl jc;
    jc.SetBarRange(Bar::CurrentFile, 2);
    jc.SetBarPosition(Bar::CurrentFile, 0);
    jc.StepBar(Bar::CurrentFile);
    jc.StepBar(Bar::CurrentFile);
    jc.StepBar(Bar::CurrentFile);
    EXPECT_EQ(jc.BarPosition(Bar::CurrentFile), 2) << "a step past the maximum changes nothing";
    jc.SetBarPosition(Bar::CurrentFile, 7);
    EXPECT_EQ(jc.BarPosition(Bar::CurrentFile), 2);
    jc.SetBarPosition(Bar::CurrentFile, -3);
    EXPECT_EQ(jc.BarPosition(Bar::CurrentFile), 0);
    jc.SetBarRange(Bar::AllFiles, 0);
    jc.SetBarPosition(Bar::AllFiles, 1);
    EXPECT_EQ(jc.BarPosition(Bar::AllFiles), 0);
    jc.SetBarRange(Bar::AllFiles, 5);
    jc.SetBarPosition(Bar::AllFiles, 4);
    jc.SetBarRange(Bar::AllFiles, 1);
    EXPECT_EQ(jc.BarPosition(Bar::AllFiles), 1) << "a narrower range pulls the position in";
}

TEST(ResourceStrings, TableHoldsEveryNameOnceWithItsDefault) {
    const auto all = ResourceStrings();
    ASSERT_GE(all.size(), 108u);
    EXPECT_STREQ(all.front().name, "unit1.unit1formcaption");
    EXPECT_STREQ(all[107].name, "unit1.please_drag_and_drop_only_one_file");
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(FindResourceString(all[i].name), static_cast<Rs>(i)) << all[i].name;
    EXPECT_EQ(FindResourceString("unit1.nothing"), Rs::Count);
}

TEST(ResourceStrings, FormatsFillPlaceholdersInOrder) {
    EXPECT_EQ(FormatTr(Rs::unit1formcaption, kProgramVersion), "Trevo ver 1.2.2 by Halbeck");
    EXPECT_EQ(FormatTr(Rs::size_of_s_s_bytes, "movie.avi", "10000000"),
              "Size of movie.avi : 10000000 bytes");
    SetTr(Rs::join_done, "Ένωση ολοκληρώθηκε");
    EXPECT_EQ(Tr(Rs::join_done), "Ένωση ολοκληρώθηκε");
    ResetTexts();
    EXPECT_EQ(Tr(Rs::join_done), "Join done");
}

} // namespace
} // namespace trevo::test
