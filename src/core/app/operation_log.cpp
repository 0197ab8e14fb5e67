#include "app/operation_log.h"

#include "platform/platform_text.h"

#include <cstdio>

namespace trevo {

const std::string& LocaleTimeSeparator() {
    static const std::string separator = DetectTimeSeparator();
    return separator;
}

std::string FormatLogLine(const std::string& message) {
    return FormatLogLine(message, LocalTimeNow());
}

std::string FormatLogLine(const std::string& message, const LogTime& time) {
    return FormatLogLine(message, time, LocaleTimeSeparator());
}

// With ":" and 9:07:04 plus 12 ms on 5 March 2024, "x" gives "[2024-03-05 09:07:04.012] : x".
std::string FormatLogLine(const std::string& message, const LogTime& time, const std::string& sep) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d ", time.year, time.month, time.day);
    char hh[4], mm[4], ss[8];
    std::snprintf(hh, sizeof hh, "%02d", time.hour);
    std::snprintf(mm, sizeof mm, "%02d", time.minute);
    std::snprintf(ss, sizeof ss, "%02d.%03d", time.second, time.millisecond);
    return "[" + std::string(date) + hh + sep + mm + sep + ss + "] : " + ToSystemCodePage(message);
}

void OperationLog::Open(const std::string& path) {
    file_.Open(path, File::Mode::Create);
}

void OperationLog::Write(const std::string& message) {
    // Lets a job without a log call Write unconditionally, as Run does.
    if (!file_.IsOpen())
        return;
    // A name that holds a line end or an escape sequence can never forge a line of its own.
    const std::string line = FormatLogLine(EscapeControls(message)) + "\r\n";
    // The CR LF joins after the escaping, so it stays a real line end.
    file_.Write(line.data(), line.size());
}

void OperationLog::Close() {
    // The log is a job's output too: it has reached the disk when the job ends.
    if (file_.IsOpen() && SyncOutputs())
        file_.SyncData();
    file_.Close();
}

} // namespace trevo
