// The two job slots' state rules (idle, running, aborting), the bars' clamping, the frame
// every job runs in, and the resource strings.
#include "job_checks.h"
#include "log_lines.h"
#include "recording_job_control.h"
#include "temp_dir.h"

#include "platform/file_io.h"

#include "text/texts.h"
#include "text/version.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace trevo::test {
namespace {

// One row of parameters for a slot: its idle button caption, and the two texts FinishJob returns
// for a job that ran through and for one that was aborted. The done text is also what the status
// must show.
struct SlotCase {
    JobSlot slot;
    const char* idle;
    const char* done;
    const char* aborted;
};

// Every test in this fixture runs once per slot with a newly built jc, so nothing recorded in one
// test reaches the next.
class JobSlotsTest : public ::testing::TestWithParam<SlotCase> {
  protected:
    // Picks the flag that belongs to the slot under test. The tests expect it false while a job
    // runs and true again once the slot is idle.
    bool SideEnabled() const {
        return GetParam().slot == JobSlot::Join ? jc.joinControlsEnabled : jc.splitControlsEnabled;
    }
    RecordingJobControl jc;
};

TEST_P(JobSlotsTest, RunsThenFinishes) {
    const auto slot = GetParam().slot;
    EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Idle);
    jc.Slot(slot).BeginJob();
    EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Running);
    EXPECT_TRUE(jc.Slot(slot).IsRunning());
    EXPECT_FALSE(jc.Slot(slot).IsAbortRequested());
    EXPECT_EQ(jc.Caption(slot), "Abort");
    EXPECT_TRUE(jc.ButtonEnabled(slot));
    EXPECT_FALSE(SideEnabled());

    // Position 2 of 3 is set first so that the zero read after FinishJob can only come from a
    // reset.
    jc.Panel().SetBarRange(Bar::AllFiles, 3);
    jc.Panel().SetBarPosition(Bar::AllFiles, 2);
    EXPECT_EQ(jc.Slot(slot).FinishJob(), GetParam().done);
    EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Idle);
    EXPECT_EQ(jc.status, GetParam().done);
    EXPECT_FALSE(jc.Slot(slot).IsRunning());
    EXPECT_TRUE(SideEnabled());
    EXPECT_EQ(jc.Panel().BarPosition(Bar::AllFiles), 0);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::CurrentFile), 0);
    // A finished job leaves the caption to its click handler.
    EXPECT_EQ(jc.Caption(slot), "Abort");
    // A normal finish has two halves: FinishJob frees the slot and its side controls, and
    // OutcomeTold then puts the idle caption back.
    jc.Slot(slot).OutcomeTold();
    EXPECT_EQ(jc.Caption(slot), GetParam().idle);
}

TEST_P(JobSlotsTest, AbortIsPendingUntilFinishAndStaysSetAfterwards) {
    const auto slot = GetParam().slot;
    jc.Slot(slot).BeginJob();
    jc.Slot(slot).RequestAbort();
    EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Aborting);
    // IsRunning is already false here although the job has not ended. Code that needs to know
    // whether a slot is busy must compare Phase with Idle instead.
    EXPECT_FALSE(jc.Slot(slot).IsRunning());
    EXPECT_TRUE(jc.Slot(slot).IsAbortRequested());
    EXPECT_EQ(jc.Caption(slot), "Aborting");
    EXPECT_FALSE(jc.ButtonEnabled(slot));
    // The other slot is untouched.
    const JobSlot other = slot == JobSlot::Join ? JobSlot::Split : JobSlot::Join;
    EXPECT_EQ(jc.Slot(other).Phase(), JobPhase::Idle);

    // Without an argument FinishJob takes its outcome from the abort request, so the call that
    // gave the done text in the test above gives the aborted text here. The caption is also
    // restored at once, with no OutcomeTold.
    EXPECT_EQ(jc.Slot(slot).FinishJob(), GetParam().aborted);
    EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Idle);
    EXPECT_EQ(jc.Caption(slot), GetParam().idle);
    EXPECT_TRUE(jc.ButtonEnabled(slot));
    EXPECT_TRUE(SideEnabled());
    EXPECT_TRUE(jc.Slot(slot).IsAbortRequested()) << "kept until the next BeginJob or CancelJob";

    // The flag left over from the last job must be cleared at the start, or the new job would
    // count as aborted from its first step.
    jc.Slot(slot).BeginJob();
    EXPECT_FALSE(jc.Slot(slot).IsAbortRequested());
}

// CancelJob ends a job with no outcome to tell, so the idle caption is back immediately.
TEST_P(JobSlotsTest, CancelReturnsToIdle) {
    const auto slot = GetParam().slot;
    jc.Slot(slot).BeginJob();
    jc.Slot(slot).CancelJob();
    EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Idle);
    EXPECT_FALSE(jc.Slot(slot).IsAbortRequested());
    EXPECT_EQ(jc.Caption(slot), GetParam().idle);
    EXPECT_TRUE(SideEnabled());
}

TEST_P(JobSlotsTest, RefusalShowsItsMessageOnlyWhenThereIsOne) {
    const auto slot = GetParam().slot;
    // Both passes use the same slot. The empty message must free it just as the first one does,
    // yet add nothing to refusals, which is why one entry is expected after two refusals.
    for (const std::string message : {"Please load some files", ""}) {
        jc.Slot(slot).BeginJob();
        jc.Slot(slot).RefuseJob(message);
        EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Idle);
        EXPECT_EQ(jc.Caption(slot), GetParam().idle);
        EXPECT_TRUE(SideEnabled());
    }
    EXPECT_EQ(jc.refusals, std::vector<std::string>{"Please load some files"});
}

// What a slot tells its front end, for each way through a job. "late abort" is an abort
// asked for after the engine was done: the job finishes as done, and the slot is ready at once.
TEST_P(JobSlotsTest, TellsItsEventsInOrder) {
    using E = SlotEvent;
    // FinishJob(false) states the outcome itself instead of reading the abort request. Ready
    // depends on the request, not on that outcome: without one, Finished comes alone and Ready
    // waits for OutcomeTold; after one, both forms of FinishJob send Finished and Ready together.
    const struct {
        const char* name;
        std::function<void(SlotControl&)> steps;
        std::vector<SlotEvent> events;
    } cases[] = {
        {"done",
         [](SlotControl& s) { s.BeginJob(), s.FinishJob(false); },
         {E::Started, E::Finished}},
        {"done, outcome told",
         [](SlotControl& s) { s.BeginJob(), s.FinishJob(false), s.OutcomeTold(); },
         {E::Started, E::Finished, E::Ready}},
        {"aborted",
         [](SlotControl& s) { s.BeginJob(), s.RequestAbort(), s.FinishJob(); },
         {E::Started, E::AbortRequested, E::Finished, E::Ready}},
        {"late abort",
         [](SlotControl& s) { s.BeginJob(), s.RequestAbort(), s.FinishJob(false); },
         {E::Started, E::AbortRequested, E::Finished, E::Ready}},
        {"cancelled", [](SlotControl& s) { s.BeginJob(), s.CancelJob(); }, {E::Started, E::Ready}},
        {"refused",
         [](SlotControl& s) { s.BeginJob(), s.RefuseJob("no"); },
         {E::Started, E::Ready}},
        {"abandoned", [](SlotControl& s) { s.BeginJob(), s.AbandonJob(); }, {E::Started, E::Ready}},
    };
    const auto slot = GetParam().slot;
    // The two slots have indexes 0 and 1, so 1 - i below is the other slot.
    const int i = RecordingJobControl::SlotIndex(slot);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one jc, so the events of the case before must be dropped. The other
        // slot's list is not cleared, so its check covers every case run so far.
        jc.slotEvents[i].clear();
        c.steps(jc.Slot(slot));
        EXPECT_EQ(jc.slotEvents[i], c.events);
        EXPECT_EQ(jc.Slot(slot).Phase(), JobPhase::Idle);
        EXPECT_TRUE(jc.slotEvents[1 - i].empty()) << "the other slot heard nothing";
    }
}

// These texts are the default resource strings, so they hold only while no other test leaves a
// changed text behind.
INSTANTIATE_TEST_SUITE_P(
    Slots, JobSlotsTest,
    ::testing::Values(SlotCase{JobSlot::Join, "Join", "Join done", "Join aborted"},
                      SlotCase{JobSlot::Split, "Split", "Split done", "Split aborted"}));

// With range 2 the three steps go 0, 1, 2 and stay at 2. Setting 7 gives 2, and setting -3 gives
// 0.
TEST(JobSlotsBars, PositionsStayInsideTheRange) {
    RecordingJobControl jc;
    jc.Panel().SetBarRange(Bar::CurrentFile, 2);
    jc.Panel().SetBarPosition(Bar::CurrentFile, 0);
    jc.Panel().StepBar(Bar::CurrentFile);
    jc.Panel().StepBar(Bar::CurrentFile);
    jc.Panel().StepBar(Bar::CurrentFile);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::CurrentFile), 2)
        << "a step past the maximum changes nothing";
    jc.Panel().SetBarPosition(Bar::CurrentFile, 7);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::CurrentFile), 2);
    jc.Panel().SetBarPosition(Bar::CurrentFile, -3);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::CurrentFile), 0);
    // A range of 0 leaves 0 as the one valid position, so setting 1 has no effect.
    jc.Panel().SetBarRange(Bar::AllFiles, 0);
    jc.Panel().SetBarPosition(Bar::AllFiles, 1);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::AllFiles), 0);
    jc.Panel().SetBarRange(Bar::AllFiles, 5);
    jc.Panel().SetBarPosition(Bar::AllFiles, 4);
    jc.Panel().SetBarRange(Bar::AllFiles, 1);
    EXPECT_EQ(jc.Panel().BarPosition(Bar::AllFiles), 1) << "a narrower range pulls the position in";
}

// ---- The frame every job runs in ----

// A job whose steps a test chooses: refuse, throw from the check, fail in its work after
// writing a log line, or finish (optionally after an abort).
class ScriptedJob final : public Job {
  public:
    // Refuse and ThrowInCheck act in CheckStart, before any work; the other three values act in
    // DoWork or let it run through.
    enum class Step { Finish, Refuse, ThrowInCheck, FailInWork, AbortThenFinish };
    ScriptedJob(JobProgress& progress, Step step, std::string logPath)
        : Job(progress), step_(step), logPath_(std::move(logPath)) {}
    bool closed = false;
    bool worked = false;

  private:
    // An empty optional lets the job go on to DoWork. A returned Refusal and a thrown FileError
    // both end as Refused; for the error, the refusal message is its path and reason, as in
    // "/gone: No such file or directory".
    std::optional<Refusal> CheckStart() override {
        if (step_ == Step::Refuse)
            return Refusal{"no"};
        if (step_ == Step::ThrowInCheck)
            throw FileError("/gone", "No such file or directory");
        return std::nullopt;
    }
    void DoWork() override {
        worked = true;
        // The log is opened here and not in the check, so a refused job leaves no file. This class
        // writes only "first"; the closing line the tests expect after it comes from the frame
        // around DoWork.
        log_.Open(logPath_);
        log_.Write("first");
        if (step_ == Step::FailInWork)
            throw FileError("/disk", "No space left on device");
        // RequestAbort is called on SlotControl, so the progress object must really be one;
        // otherwise the reference cast throws std::bad_cast. DoWork still returns normally, and
        // the abort shows only in the outcome.
        if (step_ == Step::AbortThenFinish)
            dynamic_cast<SlotControl&>(progress_).RequestAbort();
    }
    void CloseQuietly() noexcept override { closed = true; }

    Step step_;
    std::string logPath_;
};

TEST(JobSkeleton, EveryOutcomeEndsWithTheSlotIdle) {
    using Step = ScriptedJob::Step;
    struct Case {
        Step step;
        JobOutcome outcome; // when it returns
        bool throws;
        std::vector<std::string> log;
        std::vector<std::string> refusals;
    };
    // The same exception type is treated differently by stage: from the check it becomes a
    // refusal, from the work it leaves Run after its text is logged. The outcome in the FailInWork
    // row is a filler, since nothing is returned to compare.
    const std::vector<Case> cases{
        {Step::Finish, JobOutcome::Finished, false, {"first", "Join done"}, {}},
        {Step::AbortThenFinish, JobOutcome::Aborted, false, {"first", "Join aborted"}, {}},
        {Step::Refuse, JobOutcome::Refused, false, {}, {"no"}},
        {Step::ThrowInCheck, JobOutcome::Refused, false, {}, {"/gone: No such file or directory"}},
        {Step::FailInWork,
         JobOutcome::Finished,
         true,
         {"first", "/disk: No space left on device"},
         {}},
    };
    for (const Case& c : cases) {
        // A new directory and control for each case keep an earlier log or refusal from satisfying
        // a later one.
        TempDir dir;
        RecordingJobControl jc;
        ScriptedJob job(jc.JoinSlot(), c.step, dir.Path("job.log"));
        bool threw = false;
        JobResult result;
        try {
            result = job.Run();
        } catch (const FileError&) {
            threw = true;
        }
        // The number is the Step value, not the row: AbortThenFinish is the second row but is
        // traced as 4.
        SCOPED_TRACE(static_cast<int>(c.step));
        EXPECT_EQ(threw, c.throws);
        if (!c.throws) {
            EXPECT_EQ(result.Outcome, c.outcome);
        }
        EXPECT_EQ(job.closed, c.throws) << "files are closed quietly only after an error";
        EXPECT_EQ(jc.refusals, c.refusals);
        EXPECT_EQ(jc.Slot(JobSlot::Join).Phase(), JobPhase::Idle);
        EXPECT_TRUE(jc.joinControlsEnabled);
        // An empty expected log means the file must not exist at all, not that it exists without
        // lines.
        if (c.log.empty()) {
            EXPECT_FALSE(FileExists(dir.Path("job.log")));
        } else {
            EXPECT_EQ(LogMessages(dir.Path("job.log")), c.log);
        }
        if (c.throws) {
            ExpectAbandoned(jc, JobSlot::Join);
        }
    }
}

// The one line of a check that failed: the files that failed among those read, and a
// damaged index said beside them, never counted as one of the files.
TEST(FailedCheckLineTest, CountsFilesAndSaysADamagedIndexApart) {
    // total counts the files read, including the failed ones, and damaged is passed separately so
    // that it never changes either number.
    struct Case {
        std::vector<std::string> failed;
        std::size_t total;
        bool damaged;
        std::string line;
    };
    // No failures and a sound index give an empty line, meaning there is nothing to report. A
    // damaged index alone has two wordings, because with a total of 0 there are no files that
    // could have passed.
    const std::vector<Case> cases = {
        {{}, 3, false, ""},
        {{"[2]b"}, 3, false, "1 of 3 files failed the check: [2]b."},
        {{"[2]b", "[3]c"},
         3,
         true,
         "2 of 3 files failed the check: [2]b, [3]c; the index is damaged as well."},
        {{}, 2, true, "The index is damaged; the 2 files read passed the check."},
        {{}, 0, true, "The index is damaged; no entry could be read."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FailedCheckLine(c.failed, c.total, c.damaged), c.line)
            << c.failed.size() << " of " << c.total << (c.damaged ? ", damaged" : "");
}

TEST(ResourceStrings, TableHoldsEveryNameOnceWithItsDefault) {
    const auto all = ResourceStrings();
    // This has to be an ASSERT: with fewer than 108 entries, reading all[107] below would run past
    // the end. More entries may follow.
    ASSERT_GE(all.size(), 108u);
    EXPECT_STREQ(all.front().name, "unit1.unit1formcaption");
    EXPECT_STREQ(all[107].name, "unit1.please_drag_and_drop_only_one_file");
    // An entry's position must equal its Rs value, so the table and the enum have to keep the same
    // order. A name used twice would fail too, since one lookup cannot return both indexes.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(FindResourceString(all[i].name), static_cast<Rs>(i)) << all[i].name;
    // Rs::Count is the answer for an unknown name, so callers must check for it before using the
    // result as an index.
    EXPECT_EQ(FindResourceString("unit1.nothing"), Rs::Count);
}

TEST(ResourceStrings, FormatsFillPlaceholdersInOrder) {
    EXPECT_EQ(FormatTr(Rs::unit1formcaption, kProgramVersion), "Trevo ver 1.2.2 by Halbeck");
    EXPECT_EQ(FormatTr(Rs::size_of_s_s_bytes, "movie.avi", "10000000"),
              "Size of movie.avi : 10000000 bytes");
    // The override is not tied to any object, so it would outlast this test. ResetTexts restores
    // the default that other tests in the process compare with, and EXPECT lets the test reach it
    // even when the check before it fails.
    SetTr(Rs::join_done, "Ένωση ολοκληρώθηκε");
    EXPECT_EQ(Tr(Rs::join_done), "Ένωση ολοκληρώθηκε");
    ResetTexts();
    EXPECT_EQ(Tr(Rs::join_done), "Join done");
}

} // namespace
} // namespace trevo::test
