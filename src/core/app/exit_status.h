#pragma once
// The exit statuses of both programs, one for each way a job or a command can end, and the
// one table that says them: the --help texts and the manual pages are made from it, and
// README lists the same rows.

#include "app/job.h"

#include <cstddef>
#include <string>

namespace trevo {

enum ExitStatus : int {
    kExitDone = 0,
    kExitFailed = 1,        // a file could not be read or written, or the job was aborted
    kExitUsage = 2,         // a wrong command line, or a job that refused to start
    kExitNoSettings = 3,    // trevo: no usable Settings.ini
    kExitCheckFailed = 4,   // a damaged index, a wrong or short entry, a bad part
    kExitInterrupted = 130, // trevo-cli: a job ended by a signal
};

// One status, what it means, and which programs end with it.
struct ExitStatusRow {
    int Status;
    const char* Meaning;
    bool Trevo;
    bool TrevoCli;
};

inline constexpr ExitStatusRow kExitStatusTable[] = {
    {kExitDone, "done: the job finished (and every file passed its check)", true, true},
    {kExitFailed,
     "failed: a file could not be read or written, a file changed while it was joined, a "
     "message or listing could not be written; trevo: the job was aborted (also by SIGTERM or "
     "SIGINT)",
     true, true},
    {kExitUsage,
     "wrong command line, or the job refused to start (a missing input, one that is no "
     "regular file, a missing output folder, an output that is an input); nothing was written",
     true, true},
    {kExitNoSettings, "trevo: no usable Settings.ini was found", true, false},
    {kExitCheckFailed,
     "a check failed: a damaged index, an entry or part whose MD5 differs, a short entry, a "
     "part or data file that is missing or cut short",
     true, true},
    {kExitInterrupted,
     "trevo-cli: interrupted by Ctrl+C (SIGINT) or SIGTERM; the job was aborted and its "
     "unfinished outputs removed",
     false, true},
};

// The rows of one program (trevo-cli, or trevo) as a --help text: "Exit status:" and one
// row a status, its meaning wrapped to fit 80 columns.
inline std::string ExitStatusHelp(bool trevoCli) {
    std::string text = "Exit status:";
    for (const ExitStatusRow& row : kExitStatusTable) {
        if (!(trevoCli ? row.TrevoCli : row.Trevo))
            continue;
        std::string status = std::to_string(row.Status);
        std::string line = "\n  " + status + std::string(5 - status.size(), ' ');
        std::size_t width = line.size() - 1;
        const std::string meaning = row.Meaning;
        for (std::size_t at = 0; at < meaning.size();) {
            std::size_t end = meaning.find(' ', at);
            if (end == std::string::npos)
                end = meaning.size();
            const std::string word = meaning.substr(at, end - at);
            if (width + word.size() + 1 > 79 && width > 7) {
                line += "\n       ";
                width = 7;
            } else if (width > 7) {
                line += ' ';
                ++width;
            }
            line += word;
            width += word.size();
            at = end + 1;
        }
        text += line;
    }
    return text;
}

// The status of a job that ran to its end (one that raised is kExitFailed): refused
// kExitUsage (kExitCheckFailed when refused for damaged inputs), aborted kExitFailed, done
// with files that failed their check kExitCheckFailed, else kExitDone.
inline int ExitStatusFor(const JobResult& result) {
    switch (result.Outcome) {
    case JobOutcome::Refused:
        return result.RefusedForDamage ? kExitCheckFailed : kExitUsage;
    case JobOutcome::Aborted:
        return kExitFailed;
    case JobOutcome::Finished:
        break;
    }
    return result.FailedCheck.empty() ? kExitDone : kExitCheckFailed;
}

} // namespace trevo
