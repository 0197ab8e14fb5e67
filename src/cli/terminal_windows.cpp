// trevo-cli's terminal on Windows: the console's control events stand for the signals (Ctrl+C
// and Ctrl+Break for SIGINT; closing the console window, logging off and shutting down for
// SIGTERM), its screen buffer tells the width and clears the progress line, and text reaches
// a console as UTF-16.
#include "terminal.h"

#include "platform/temporaries.h"
#include "platform/win32_text.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include <windows.h>

#include <io.h>

namespace trevo::cli {
namespace {

std::atomic<int> interruptSignal{0};
std::atomic<int> signalCount{0};
std::atomic<unsigned long long> firstSignalAt{0}; // GetTickCount64 milliseconds

// Events within this time of the first are the same request; a later one, or a third one,
// ends the program at once (as on POSIX systems).
constexpr unsigned long long kGraceMilliseconds = 2000;
// After a close, log-off or shut-down event the system ends the process once the handler
// returns (and after about five seconds in any case): the handler waits this long for the
// job to abort and remove its half-written outputs.
constexpr DWORD kCloseWaitMilliseconds = 4000;

// The handler runs on a thread of its own that the system starts for each event.
BOOL WINAPI RecordControlEvent(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    const int count = signalCount.fetch_add(1) + 1;
    if (count == 1) {
        firstSignalAt.store(GetTickCount64());
        interruptSignal.store(closing ? SIGTERM : SIGINT);
    } else if (!closing &&
               (count >= 3 || GetTickCount64() - firstSignalAt.load() >= kGraceMilliseconds)) {
        RemoveRememberedTemporaries();
        static const char message[] = "trevo-cli: forced to end; unfinished outputs removed\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, sizeof message - 1, &written, nullptr);
        ExitProcess(130);
    }
    if (closing) {
        // The main thread ends the process when the job has cleaned up; until then, wait.
        Sleep(kCloseWaitMilliseconds);
        RemoveRememberedTemporaries();
    }
    return TRUE;
}

HANDLE HandleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

} // namespace

void InstallInterruptHandlers() {
    SetConsoleCtrlHandler(RecordControlEvent, TRUE);
}

int InterruptSignal() {
    return interruptSignal.load(std::memory_order_relaxed);
}

bool StandardErrorIsTerminal() {
    return IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        if (columns > 0)
            return columns;
    }
    return 80;
}

bool WriteText(std::FILE* stream, std::string_view utf8) {
    const HANDLE handle = HandleOf(stream);
    if (!IsConsole(handle)) {
        const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
        return std::fflush(stream) == 0 && written;
    }
    std::fflush(stream);
    const std::wstring wide = Utf8ToWide(utf8);
    std::size_t done = 0;
    while (done < wide.size()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        if (!WriteConsoleW(handle, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool RedrawLine(std::string_view utf8) {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    if (!WriteText(stderr, "\r" + std::string(utf8)))
        return false;
    // The rest of the old line is cleared through the console's own calls: an escape
    // sequence reaches the screen as text on a console that takes none (one that refuses
    // virtual-terminal mode, or one that accepts it and shows the sequence all the same), and
    // asking for that mode would change it for the shell that shares the console too.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!IsConsole(handle) || !GetConsoleScreenBufferInfo(handle, &info))
        return true;
    const DWORD rest = info.dwSize.X > info.dwCursorPosition.X
                           ? static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X)
                           : 0;
    DWORD done = 0;
    FillConsoleOutputCharacterW(handle, L' ', rest, info.dwCursorPosition, &done);
    FillConsoleOutputAttribute(handle, info.wAttributes, rest, info.dwCursorPosition, &done);
    return true;
}

} // namespace trevo::cli
