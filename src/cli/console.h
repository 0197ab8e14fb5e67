#pragma once
// Where trevo-cli writes: results and reports on standard output (left out with --quiet),
// errors on standard error (always, after "trevo-cli: "). Both take the progress line off
// the screen first, so nothing is printed into the middle of it.

#include <string>

namespace trevo::cli {

class TerminalPanel;

class Console {
  public:
    explicit Console(bool quiet) : quiet_(quiet) {}

    // The progress line to clear before each output (none when there is no job).
    void ShowsProgressOf(TerminalPanel* panel) { panel_ = panel; }

    // A line of the command's result (a listing, a verdict): printed even with --quiet.
    void Result(const std::string& line);
    // A line that tells what happened; left out with --quiet.
    void Info(const std::string& line);
    // A message on standard error.
    void Error(const std::string& message);

  private:
    void ClearProgress();
    bool quiet_;
    TerminalPanel* panel_ = nullptr;
};

} // namespace trevo::cli
