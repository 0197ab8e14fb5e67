/*
 * Runs a job that must fail and checks what it leaves behind. ExpectFaultContract sets the fault,
 * lets ExpectFileError run the job and catch the FileError, then compares the caught text with the
 * folder, the status line and the log. The two abort helpers only install an onPump hook, so they
 * must be called before the job starts.
 */
#include "fault_contract.h"

#include "job_checks.h"
#include "log_lines.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <system_error>

namespace trevo::test {

void PrintTo(const FaultRow& row, std::ostream* os) {
    *os << row.label;
}

FailedJob ExpectFileError(RecordingJobControl& jc, JobSlot slot, const std::function<void()>& job) {
    // Counted before the job, so files the test itself holds open cancel out.
    const std::size_t descriptors = OpenDescriptors();
    FailedJob failed;
    try {
        job();
        // Does not leave the function: the checks below still run, and the caller gets an empty
        // FailedJob. An exception other than FileError passes straight through.
        ADD_FAILURE() << "the job reported success";
    } catch (const FileError& e) {
        failed.text = e.what();
        failed.path = e.Path();
        failed.systemText = e.SystemText();
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    ExpectAbandoned(jc, slot);
    return failed;
}

void ExpectLogEndsWith(const std::string& logPath, const std::string& text) {
    const auto lines = LogMessages(logPath);
    // Returns here on an empty log, for which back() would be undefined.
    ASSERT_FALSE(lines.empty()) << logPath;
    EXPECT_EQ(lines.back(), text);
}

std::string ExpectFaultContract(const FaultRow& row, RecordingJobControl& jc, JobSlot slot,
                                const FaultScene& scene, const std::function<void()>& job,
                                const char* reportedSuffix) {
    FileFaults faults;
    faults.Fail(row.operation, row.suffix, row.code, row.afterBytes);
    const FailedJob failed = ExpectFileError(jc, slot, job);
    EXPECT_TRUE(failed.path.ends_with(reportedSuffix ? reportedSuffix : row.suffix)) << failed.path;
    EXPECT_EQ(failed.systemText, std::generic_category().message(row.code));
    EXPECT_EQ(jc.status, row.status);
    EXPECT_EQ(TemporariesIn(scene.folder), std::vector<std::string>{});
    for (const std::string& output : scene.absent)
        EXPECT_FALSE(FileExists(output)) << output;
    if (!scene.logPath.empty() && !scene.logPath.ends_with(row.suffix))
        ExpectLogEndsWith(scene.logPath, failed.text);
    return failed.text;
}

void AbortOnStatus(RecordingJobControl& jc, JobSlot slot, const std::string& status) {
    jc.onPump = [slot, status](RecordingJobControl& j) {
        // The hook can run many times while the status stays the same; these conditions make it
        // request the abort once.
        SlotControl& control = j.Slot(slot);
        if (j.status == status && control.IsRunning() && !control.IsAbortRequested())
            control.RequestAbort();
    };
}

void AbortAtGate(RecordingJobControl& jc, JobSlot slot, WriteGate& gate) {
    // The gate is held by reference, so it must outlive the hook's last run.
    jc.onPump = [slot, &gate](RecordingJobControl& j) {
        if (!gate.Reached())
            return;
        // Takes two pumps: the first after the write arrives requests the abort, a later one opens
        // the gate, so the write resumes with the request already made.
        if (!j.Slot(slot).IsAbortRequested())
            j.Slot(slot).RequestAbort(); // what a click on "Abort" does
        else
            gate.Open();
    };
}

} // namespace trevo::test
