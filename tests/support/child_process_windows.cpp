// Child processes on Windows: CreateProcessW with a command line quoted as CommandLineToArgvW
// reads it, the environment as a UTF-16 block, and the standard streams in files. Signals do
// not exist there: SIGINT becomes a Ctrl+C event on the console that the test program
// shares with its children, and SIGKILL is TerminateProcess. Nothing stands for SIGTERM
// (a console's close event cannot be sent to it).
#include "child_process.h"

#include "platform/platform_text.h"
#include "platform/win32_text.h"
#include "temp_dir.h"

#include <csignal>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include <windows.h>

namespace trevo::test {
namespace {

// Quotes one argument so that CommandLineToArgvW (and the C runtime) give it back whole:
// backslashes are doubled only where a quote follows them.
std::wstring QuotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring NativePath(const std::string& path) {
    std::wstring wide = Utf8ToWide(path);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    return wide;
}

HANDLE OpenInheritable(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::wstring name = path.empty() ? std::wstring(L"NUL") : NativePath(path);
    const HANDLE handle =
        CreateFileW(name.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                    write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path + " for a child's standard stream");
    return handle;
}

BOOL WINAPI IgnoreControlEvents(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// A Ctrl+C event reaches every process attached to a console, and only through one: a test
// program started without a console window (as under wine with its streams in files) gets
// one of its own, which its children share. The test program itself ignores the events.
void AttachChildrenToAConsole() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (GetConsoleWindow() == nullptr) {
            const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
            const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
            const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
            FreeConsole();
            AllocConsole();
            // The test program's own report stays where it went.
            SetStdHandle(STD_INPUT_HANDLE, in);
            SetStdHandle(STD_OUTPUT_HANDLE, out);
            SetStdHandle(STD_ERROR_HANDLE, error);
        }
        SetConsoleCtrlHandler(IgnoreControlEvents, TRUE);
    });
}

// A program's standard streams are in text mode there, which ends each line with "\r\n".
std::string WithUnixLineEnds(std::string text) {
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos)
        text.erase(at, 1);
    return text;
}

} // namespace

void* SharedConsoleOutput() {
    AttachChildrenToAConsole();
    static const HANDLE console = [] {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& names) {
    std::vector<std::string> env;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* e = block; e && *e; e += wcslen(e) + 1) {
        const std::string entry = WideToUtf8(e);
        bool dropped = entry.starts_with('='); // the drives' current folders
        for (const std::string& name : names)
            dropped =
                dropped || _strnicmp(entry.c_str(), (name + "=").c_str(), name.size() + 1) == 0;
        if (!dropped)
            env.push_back(entry);
    }
    FreeEnvironmentStringsW(block);
    return env;
}

ChildProcess::ChildProcess(const ChildSetup& setup) {
    std::string outputFile = setup.outputFile;
    std::string errorFile = setup.errorFile;
    if ((setup.captureOutput && outputFile.empty()) || (setup.captureError && errorFile.empty())) {
        std::error_code ec;
        const auto folder = std::filesystem::temp_directory_path(ec) /
                            ("trevo-child-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder);
        streams_ = PathToUtf8(folder);
        if (setup.captureOutput && outputFile.empty())
            outputFile = outputFile_ = streams_ + "/out";
        if (setup.captureError && errorFile.empty())
            errorFile = errorFile_ = streams_ + "/err";
    }
    AttachChildrenToAConsole();

    std::wstring commandLine;
    for (const std::string& argument : setup.argv)
        commandLine += (commandLine.empty() ? L"" : L" ") + QuotedArgument(Utf8ToWide(argument));
    std::wstring environment;
    for (const std::string& entry : setup.environment)
        environment += Utf8ToWide(entry) + L'\0';
    environment += L'\0';

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = OpenInheritable(setup.inputFile, false);
    startup.hStdOutput =
        setup.consoleOutput ? SharedConsoleOutput() : OpenInheritable(outputFile, true);
    startup.hStdError =
        setup.consoleError ? SharedConsoleOutput() : OpenInheritable(errorFile, true);
    const std::wstring program = NativePath(setup.argv.at(0));
    const std::wstring folder = NativePath(setup.workingFolder);
    PROCESS_INFORMATION started{};
    const BOOL created = CreateProcessW(
        program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
        CREATE_UNICODE_ENVIRONMENT | (setup.detached ? DETACHED_PROCESS : 0), environment.data(),
        folder.empty() ? nullptr : folder.c_str(), &startup, &started);
    const DWORD error = GetLastError();
    CloseHandle(startup.hStdInput);
    if (!setup.consoleOutput)
        CloseHandle(startup.hStdOutput);
    if (!setup.consoleError)
        CloseHandle(startup.hStdError);
    if (!created)
        throw std::runtime_error("cannot start " + setup.argv.at(0) + ": " + Win32ErrorText(error));
    CloseHandle(started.hThread);
    process_ = started.hProcess;
}

ChildProcess::~ChildProcess() {
    if (process_) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
    }
    if (!streams_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(streams_, ec);
    }
}

// The handlers are installed before any job begins; the tests wait for the job's first
// trace (its log) after this, so a running process is as far as can be told here.
bool ChildProcess::Catches(int) const {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool ChildProcess::WaitUntilCatching(int signal, std::chrono::milliseconds) {
    return Catches(signal);
}

bool ChildProcess::WaitUntilTaken(int, std::chrono::milliseconds) {
    // Each console event runs a handler on a thread of its own: none waits for another.
    return true;
}

void ChildProcess::Signal(int signal) {
    if (!process_)
        return;
    if (signal == SIGINT) {
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    } else if (signal == SIGKILL) {
        killed_ = true;
        TerminateProcess(process_, 1);
    } else {
        throw std::logic_error("no Windows event stands for signal " + std::to_string(signal));
    }
}

ChildEnd ChildProcess::Wait(std::chrono::milliseconds limit) {
    ChildEnd end;
    if (!process_)
        return end;
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        end.exited = !killed_;
        end.status = killed_ ? -1 : static_cast<int>(code);
    } else {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, INFINITE);
    }
    CloseHandle(process_);
    process_ = nullptr;
    std::error_code ec;
    if (!outputFile_.empty() && std::filesystem::exists(outputFile_, ec))
        end.output = WithUnixLineEnds(ReadAll(outputFile_));
    if (!errorFile_.empty() && std::filesystem::exists(errorFile_, ec))
        end.errorText = WithUnixLineEnds(ReadAll(errorFile_));
    return end;
}

} // namespace trevo::test
