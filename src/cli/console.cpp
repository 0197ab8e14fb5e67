/*
 * Each output path clears the panel before it writes; Info does so through Result.
 */
#include "console.h"

#include "terminal.h"
#include "terminal_progress.h"

#include <cstdio>

namespace trevo::cli {

void Console::ClearProgress() {
    if (panel_)
        panel_->Clear();
}

void Console::Result(const std::string& line) {
    ClearProgress();
    WriteText(stdout, line + '\n');
}

void Console::Info(const std::string& line) {
    if (!quiet_)
        Result(line);
}

void Console::Error(const std::string& message) {
    ClearProgress();
    // Pushes out earlier results first, so they precede the error when both streams share a
    // terminal.
    std::fflush(stdout);
    WriteText(stderr, "trevo-cli: " + message + '\n');
}

} // namespace trevo::cli
