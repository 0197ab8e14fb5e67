#include "app/operation_log.h"

#include "app/platform_text.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace trevo {
namespace {

std::string DetectTimeSeparator() {
#ifdef _WIN32
    wchar_t buffer[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, buffer, 8) > 0 && buffer[0] != 0) {
        char narrow[16] = {};
        WideCharToMultiByte(CP_UTF8, 0, buffer, -1, narrow, sizeof narrow, nullptr, nullptr);
        return narrow;
    }
    return ":";
#else
    // The locale's time format, for example "%H:%M:%S" or "%H.%M.%S": what stands between
    // the hour and the minutes is the separator.
    const std::string format = nl_langinfo(T_FMT);
    for (const char* hour : {"%H", "%I", "%k", "%l"}) {
        const auto at = format.find(hour);
        if (at == std::string::npos)
            continue;
        const auto start = at + 2;
        const auto end = format.find('%', start);
        if (end != std::string::npos && end > start)
            return format.substr(start, end - start);
    }
    return ":";
#endif
}

} // namespace

LogTime LogTime::Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,       local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

const std::string& LocaleTimeSeparator() {
    static const std::string separator = DetectTimeSeparator();
    return separator;
}

std::string FormatLogLine(const std::string& message) {
    return FormatLogLine(message, LogTime::Now());
}

std::string FormatLogLine(const std::string& message, const LogTime& time) {
    const std::string& sep = LocaleTimeSeparator();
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
    if (!file_.IsOpen())
        return;
    const std::string line = FormatLogLine(message) + "\r\n";
    file_.Write(line.data(), line.size());
}

void OperationLog::Close() {
    file_.Close();
}

} // namespace trevo
