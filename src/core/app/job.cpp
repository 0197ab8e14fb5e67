#include "app/job.h"

#include "app/progress_text.h"
#include "formats/hash_file.h"
#include "text/texts.h"

#include <exception>
#include <utility>

namespace trevo {

JobResult Job::Run() {
    progress_.BeginJob();
    std::optional<Refusal> refusal;
    try {
        refusal = CheckStart();
    } catch (const FileError& error) {
        // No descriptor left says nothing about the inputs: the job fails, as it would later.
        if (error.IsDescriptorShortage()) {
            progress_.AbandonJob();
            throw;
        }
        refusal = Refusal{error.what()};
    } catch (const std::exception& error) {
        refusal = Refusal{error.what()};
    }
    if (refusal) {
        if (refusal->Logged)
            LogRefusal(*refusal);
        progress_.RefuseJob(refusal->Message);
        return {JobOutcome::Refused, refusal->Message, {}, {}, refusal->CheckFailed};
    }

    bool aborted = false;
    try {
        DoWork();
        aborted = Aborted();
        const std::string text = progress_.FinishJob(aborted);
        log_.Write(text);
        log_.Close();
    } catch (const std::exception& error) {
        CloseQuietly();
        if (log_.IsOpen()) {
            try {
                log_.Write(error.what());
            } catch (...) {
                // The log itself may be what failed; the error raised below says why.
            }
            log_.CloseQuietly();
        }
        progress_.AbandonJob();
        throw;
    }
    JobResult result = std::move(result_);
    result.Outcome = aborted ? JobOutcome::Aborted : JobOutcome::Finished;
    return result;
}

void Job::LogRefusal(const Refusal& refusal) {
    const std::optional<LogStart> start = LogOfRefusal();
    if (!start)
        return;
    try {
        log_.Open(start->Path);
        log_.Write(start->FirstLine);
        log_.Write(refusal.Message);
        log_.Close();
    } catch (const FileError&) {
        // A log that cannot be written (its folder missing too) changes nothing: the refusal
        // is shown all the same.
        log_.CloseQuietly();
    }
}

std::string FailedCheckLine(const std::vector<std::string>& failed, std::size_t total,
                            bool damagedIndex) {
    if (failed.empty() && !damagedIndex)
        return {};
    if (failed.empty())
        return total == 0 ? Tr(Rs::index_damaged_nothing_read)
                          : FormatTr(Rs::index_damaged_files_passed, std::to_string(total));
    std::string items;
    for (const std::string& item : failed)
        items += (items.empty() ? "" : ", ") + item;
    std::string line = FormatTr(Rs::files_failed_the_check, std::to_string(failed.size()),
                                std::to_string(total), items);
    if (damagedIndex && !line.empty() && line.back() == '.')
        line = FormatTr(Rs::index_damaged_as_well, line.substr(0, line.size() - 1));
    return line;
}

std::optional<std::string> Job::HashUnlessAborted(const std::string& path) {
    return HashFile(path, [this] { return PumpUnlessAborted(); });
}

std::optional<std::string> Job::WaitForHashUnlessAborted(HashTask& task) {
    return WaitForHash(task, [this] { return PumpUnlessAborted(); });
}

bool Job::PumpUnlessAborted() {
    progress_.PumpEvents();
    return !progress_.IsAbortRequested();
}

// Digests are waited for through HashFile with their own interval: a job sees the same
// rhythm whatever it waits on.
static_assert(kJobWaitSlice == kHashPumpInterval);

Job::CopyOutcome Job::CopyWithProgress(File& in, File& out, std::int64_t count,
                                       std::vector<char>& buffer, const SeeBytes& seeBytes) {
    // A request already pending copies nothing, not even the first block.
    if (!PumpUnlessAborted())
        return {0, true};
    CopyOutcome outcome;
    outcome.copied = CopyBytes(
        in, out, count, buffer,
        [this, &outcome](std::int64_t done) {
            progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(done));
            // The block in hand is written whole; the copy stops before the next one.
            progress_.PumpEvents();
            // Kept here because the byte count alone can't tell an abort from an input that ended
            // early.
            outcome.aborted = Aborted();
            return !outcome.aborted;
        },
        seeBytes);
    progress_.SetBarPosition(Bar::CurrentFile, BarBlocks(outcome.copied));
    return outcome;
}

} // namespace trevo
