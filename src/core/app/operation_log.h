#pragma once
// The operation log of a job: one time-stamped line per step, in the system's code page,
// each line ended by CR LF. The file holds exactly one job: it is created or emptied when
// the job starts and closed when it ends.

#include "platform/file_io.h"
#include "platform/system_info.h"

#include <string>

namespace trevo {

// The local time of one log line.
using LogTime = LocalTime;

// "[yyyy-mm-dd hh:nn:ss.zzz] : message" without a line end; the two separators inside the
// time are the locale's time separator, and the message is converted to the system's
// code page.
std::string FormatLogLine(const std::string& message);
std::string FormatLogLine(const std::string& message, const LogTime& time);
// The same with a given time separator.
std::string FormatLogLine(const std::string& message, const LogTime& time,
                          const std::string& timeSeparator);

// The locale's time separator, as it was when first asked (":" unless the locale sets
// another).
const std::string& LocaleTimeSeparator();

class OperationLog {
  public:
    // Creates the file, or empties an existing one. Raises FileError.
    void Open(const std::string& path);
    bool IsOpen() const { return file_.IsOpen(); }
    // Writes one line when the log is open; does nothing otherwise. Control characters in
    // the message are written as escapes (\n, \x1b). Raises FileError.
    void Write(const std::string& message);
    // Closes the file when it is open. Raises FileError.
    void Close();
    // Closes without reporting, for clean-up after another error.
    void CloseQuietly() noexcept { file_.CloseQuietly(); }

  private:
    File file_;
};

} // namespace trevo
