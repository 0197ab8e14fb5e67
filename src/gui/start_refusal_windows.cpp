#include "start_refusal.h"

#include "message_box.h"

#include "platform/win32_text.h"

#include <windows.h>
// The system's name for MessageBoxW, which would hide the program's own MessageBox.
#undef MessageBox

namespace trevo {
namespace {

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool WriteAll(HANDLE handle, const std::string& utf8) {
    if (IsConsole(handle)) {
        const std::wstring wide = Utf8ToWide(utf8);
        DWORD written = 0;
        return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr) != 0;
    }
    DWORD written = 0;
    return WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) &&
           written == utf8.size();
}

} // namespace

void TellStartRefusal(const std::string& text, bool userStart) {
    // Standard error that goes somewhere: a file or pipe of a script, or a console.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE &&
        GetFileType(error) != FILE_TYPE_UNKNOWN && WriteAll(error, "Trevo: " + text + "\r\n"))
        return;
    // Started from a console window: the shell has shown its prompt again by now, so the
    // text begins a line of its own.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        bool written = false;
        if (console != INVALID_HANDLE_VALUE) {
            written = WriteAll(console, "\r\nTrevo: " + text + "\r\n");
            CloseHandle(console);
        }
        FreeConsole();
        if (written)
            return;
    }
    if (!userStart || !MessageBox::CanShowBoxes())
        return;
    MessageBoxW(nullptr, Utf8ToWide(text).c_str(), L"Trevo",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace trevo
