#include "console.h"

#include "terminal_progress.h"

#include <cstdio>

namespace trevo::cli {

void Console::ClearProgress() {
    if (panel_)
        panel_->Clear();
}

void Console::Result(const std::string& line) {
    ClearProgress();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void Console::Info(const std::string& line) {
    if (!quiet_)
        Result(line);
}

void Console::Error(const std::string& message) {
    ClearProgress();
    std::fflush(stdout);
    std::fprintf(stderr, "trevo-cli: %s\n", message.c_str());
    std::fflush(stderr);
}

} // namespace trevo::cli
