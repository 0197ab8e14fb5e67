// explorer_start PROGRAM ARGUMENTS...: starts the program as Explorer or a shortcut does, with
// no standard streams and no console it could attach to (this launcher is started without
// one), waits for it and ends with its exit status.
#include <string>

#include <windows.h>

int wmain() {
    // The command line after this program's own name, as it was given.
    std::wstring line = GetCommandLineW();
    std::size_t at = 0;
    if (!line.empty() && line[0] == L'"')
        at = line.find(L'"', 1) == std::wstring::npos ? line.size() : line.find(L'"', 1) + 1;
    else
        at = line.find(L' ') == std::wstring::npos ? line.size() : line.find(L' ');
    while (at < line.size() && line[at] == L' ')
        ++at;
    std::wstring rest = line.substr(at);
    if (rest.empty())
        return 2;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES; // all three none
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, rest.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
        return 125;
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
