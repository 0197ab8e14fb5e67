// System facts on Windows: the known local application-data folder, the system clock in
// local time, the user's time separator, and no small limit on open files.
#include "platform/system_info.h"

#include "platform/platform_text.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <thread>

// windows.h first: the shell headers build on its types.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

namespace trevo {

const char* const kTextLineEnd = "\r\n";

std::int64_t OpenFileLimit() {
    // Handles are limited only by the memory of the system, far above what a job opens.
    return std::numeric_limits<std::int64_t>::max();
}

unsigned UsableCores() {
    unsigned cores = std::thread::hardware_concurrency();
    // The processors of the process's affinity mask (of its processor group).
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        unsigned bound = 0;
        for (DWORD_PTR mask = process; mask != 0; mask &= mask - 1)
            ++bound;
        if (cores == 0 || bound < cores)
            cores = bound;
    }
    return cores > 0 ? cores : 1;
}

std::string UserDataFolder() {
    PWSTR wide = nullptr;
    std::string base;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &wide)))
        base = PathToUtf8(std::filesystem::path(wide));
    CoTaskMemFree(wide);
    if (base.empty())
        return {};
    return IncludeTrailingDelimiter(base);
}

LocalTime LocalTimeNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_s(&local, &t);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,       local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

std::string DetectTimeSeparator() {
    wchar_t buffer[8] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIME, buffer, 8) > 0 && buffer[0] != 0) {
        char narrow[16] = {};
        WideCharToMultiByte(CP_UTF8, 0, buffer, -1, narrow, sizeof narrow, nullptr, nullptr);
        return narrow;
    }
    return ":";
}

} // namespace trevo
