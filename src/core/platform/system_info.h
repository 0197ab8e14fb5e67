#pragma once
// What the program asks of the system besides files: the user's local data folder, the
// local time with milliseconds, the locale's time separator, the line end of text files,
// and how many files the process may hold open. One implementation per platform
// (system_info_posix.cpp, system_info_windows.cpp).

#include <cstdint>
#include <string>

namespace trevo {

// The user's local application-data folder with a trailing delimiter ($XDG_DATA_HOME, or
// ~/.local/share, on POSIX systems; the local application-data folder on Windows). Empty
// when the system names none.
std::string UserDataFolder();

// The line end of the system's text files ("\r\n" on Windows, "\n" elsewhere).
extern const char* const kTextLineEnd;

// Local date and time with milliseconds.
struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
LocalTime LocalTimeNow();

// The most files this process may hold open at once: its limit on file descriptors
// (RLIMIT_NOFILE, as ulimit -n sets it) on POSIX systems, read anew at each call. Windows
// sets no such small limit on handles, and answers the largest value.
std::int64_t OpenFileLimit();

// How many processors this process may run on: the machine's
// (std::thread::hardware_concurrency), fewer when the process is bound to some of them
// (taskset, a container's CPU set); at least 1.
unsigned UsableCores();

// The locale's time separator, as the system reports it now (":" unless the locale sets
// another).
std::string DetectTimeSeparator();

} // namespace trevo
