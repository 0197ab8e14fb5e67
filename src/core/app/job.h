#pragma once
// What every job shares: the narrow progress interface an engine sees (bound to its own
// job slot), the one shape of a refused start, and the skeleton that begins a job, makes
// its start checks, runs its work and ends it the same way whatever happens.

#include "app/operation_log.h"
#include "platform/file_io.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevo {

class HashTask;

// How long a job waits on a thread that does part of its work (the join's copy, a digest)
// before it looks at its abort flag and moves its bars again.
inline constexpr std::chrono::milliseconds kJobWaitSlice{10};

enum class Bar { CurrentFile, AllFiles };

// The job slot an engine runs in, as the engine sees it: its flags, the shared status line
// and bars. An engine is plain blocking code: the window runs it on a job thread of its own
// and passes these calls on to its widgets; trevo-cli runs it on its main thread. Every call
// is made on the thread that runs the job.
class JobProgress {
  public:
    virtual ~JobProgress() = default;

    // Running, abort request cleared, the button reads "Abort", side controls disabled.
    virtual void BeginJob() = 0;
    // A refused start: the message (when not empty) is shown, then the slot is idle again.
    virtual void RefuseJob(const std::string& message) = 0;
    virtual bool IsAbortRequested() const = 0;
    // A point between two steps of a job where a front end on the job's own thread may do its
    // work (trevo-cli redraws its progress line); engines may call it as often as they like.
    virtual void PumpEvents() = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetBarRange(Bar bar, std::int32_t max) = 0;
    virtual void SetBarPosition(Bar bar, std::int32_t position) = 0;
    virtual void StepBar(Bar bar) = 0;
    // The bytes done of a phase whose bars count files (a hashing pass, where the current-file
    // bar steps once per file): a front end that shows bytes, speed and time left shows
    // these. The window's bars keep to their counts, so nothing happens by default.
    virtual void ShowPhaseBytes(std::int64_t /*done*/, std::int64_t /*total*/) {}
    // The common end of a job that ran, aborted or done: returns the final status text for
    // the log.
    virtual std::string FinishJob(bool aborted) = 0;
    // Returns the slot to idle after a file error ended the job: flags cleared, button idle
    // and enabled, side controls enabled, both bars at 0. The status line is left as it
    // was, so it never claims that the job was done.
    virtual void AbandonJob() = 0;
};

// A job that cannot go on for a reason of its own rather than a failed file operation (a
// source that changed while it was read): ended as a file error ends it, with this text.
class JobFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A start that a job refuses before it touches anything. An empty message refuses
// without a word. CheckFailed: the inputs are there but do not match what was recorded
// of them (a part missing or cut short, a data file gone), which is damage, not a wrong
// command.
struct Refusal {
    std::string Message;
    bool CheckFailed = false;
    // An input that cannot be read (missing, a folder): the job's log, when it writes one,
    // is opened all the same and tells why the job did not start. Nothing else is written.
    bool Logged = false;
};

enum class JobOutcome { Finished, Aborted, Refused };

struct JobResult {
    JobOutcome Outcome = JobOutcome::Finished;
    std::string RefusalMessage; // the refusal's message, when refused
    // A finished job whose files did not all pass their check: the one line that says which
    // ("2 of 5 files failed the check: [2]b, [4]d."); empty when all passed.
    std::string FailedCheck;
    // What a finished job tells the user besides its status (stale parts it removed).
    std::vector<std::string> Notes;
    // A refusal for damaged inputs (Refusal::CheckFailed).
    bool RefusedForDamage = false;
};

// The text of JobResult::FailedCheck: how many of the total files failed, and which, in
// order; a damaged index is said after them (it is no file of the count). Empty when
// nothing failed.
std::string FailedCheckLine(const std::vector<std::string>& failed, std::size_t total,
                            bool damagedIndex = false);

// The frame of every job. Run() begins the slot's job, makes the start checks (a refusal
// returns the slot to idle with its message), runs DoWork, and ends with FinishJob, whose
// text is logged last. A file error (or any other exception) leaving DoWork closes what the
// job has open, logs the error as the last line, returns the slot to idle and is raised
// again for the caller to show.
class Job {
  public:
    explicit Job(JobProgress& progress) : progress_(progress) {}
    virtual ~Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    JobResult Run();

  protected:
    // Answers a refusal, or nothing when the job may start. An exception here (an input
    // that cannot be measured) refuses with the exception's text.
    virtual std::optional<Refusal> CheckStart() = 0;
    // The job's own steps; the log, when the job writes one, is log_.
    virtual void DoWork() = 0;
    // Closes every file the job has open, reporting nothing.
    virtual void CloseQuietly() noexcept = 0;
    // The job's log, when it writes one: its path and its first line, for a refusal that is
    // logged. Nothing for a job without a log.
    struct LogStart {
        std::string Path;
        std::string FirstLine;
    };
    virtual std::optional<LogStart> LogOfRefusal() const { return std::nullopt; }

    // Whether the job's abort was requested, and the job can still give up: once its outputs
    // have their names (Committed), the job is done whatever comes after.
    bool Aborted() const { return !committed_ && progress_.IsAbortRequested(); }
    // The job's outputs are in place: an abort requested from now on changes nothing, and the
    // job ends as done.
    void Committed() { committed_ = true; }
    // The MD5 of a file through HashFile; nothing when the job's abort was requested while
    // it was read.
    std::optional<std::string> HashUnlessAborted(const std::string& path);
    // The same for a digest already started on the workers (StartHash).
    std::optional<std::string> WaitForHashUnlessAborted(HashTask& task);

    // Calls PumpEvents; false when the job's abort has been requested.
    bool PumpUnlessAborted();

    // Copies up to count bytes from in to out as CopyBytes does, the current-file bar showing
    // the bytes done. An abort requested before or during the copy stops it after the block
    // in hand; aborted then says so.
    struct CopyOutcome {
        std::int64_t copied = 0;
        bool aborted = false;
    };
    CopyOutcome CopyWithProgress(File& in, File& out, std::int64_t count, std::vector<char>& buffer,
                                 const SeeBytes& seeBytes = {});

    JobProgress& progress_;
    OperationLog log_;
    bool committed_ = false;
    // What DoWork has to report besides the outcome (failed checks, notes).
    JobResult result_;

  private:
    // Writes the refusal into the job's log as its last line, where it has one.
    void LogRefusal(const Refusal& refusal);
};

} // namespace trevo
