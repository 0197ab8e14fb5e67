// System facts on POSIX systems: the XDG data folder, the C library's local time, the
// locale's time format, and the limit on open files.
#include "platform/system_info.h"

#include "platform/platform_text.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <thread>

#include <langinfo.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace trevo {

const char* const kTextLineEnd = "\n";

std::string UserDataFolder() {
    // A relative XDG_DATA_HOME is invalid by the base directory rules and is ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return IncludeTrailingDelimiter(dataHome);
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty())
        return {};
    return IncludeTrailingDelimiter(home) + ".local/share/";
}

LocalTime LocalTimeNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,       local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

std::int64_t OpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(limit.rlim_cur);
}

unsigned UsableCores() {
    unsigned cores = std::thread::hardware_concurrency();
#ifdef CPU_COUNT
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const auto bound = static_cast<unsigned>(CPU_COUNT(&set));
        if (bound > 0 && (cores == 0 || bound < cores))
            cores = bound;
    }
#endif
    return cores > 0 ? cores : 1;
}

std::string DetectTimeSeparator() {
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
}

} // namespace trevo
