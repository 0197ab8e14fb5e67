#include "app/job.h"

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
    } catch (const std::exception& error) {
        refusal = Refusal{error.what()};
    }
    if (refusal) {
        progress_.RefuseJob(refusal->Message);
        return {JobOutcome::Refused, refusal->Message, {}, {}};
    }

    try {
        DoWork();
        const std::string text = progress_.FinishJob();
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
    result.Outcome = progress_.IsAbortRequested() ? JobOutcome::Aborted : JobOutcome::Finished;
    return result;
}

std::string FailedCheckLine(const std::vector<std::string>& failed, std::size_t total) {
    if (failed.empty())
        return {};
    std::string items;
    for (const std::string& item : failed)
        items += (items.empty() ? "" : ", ") + item;
    return FormatTr(Rs::files_failed_the_check, std::to_string(failed.size()),
                    std::to_string(total), items);
}

std::optional<std::string> Job::HashWhileResponsive(const std::string& path) {
    return HashFile(path, [this] { return PumpUnlessAborted(); });
}

std::optional<std::string> Job::WaitForHashWhileResponsive(HashTask& task) {
    return WaitForHash(task, [this] { return PumpUnlessAborted(); });
}

bool Job::PumpUnlessAborted() {
    progress_.PumpEvents();
    return !progress_.IsAbortRequested();
}

} // namespace trevo
