// The command line of a Windows program, split by the system's own rules (quotes,
// backslashes) from its UTF-16 text and converted to UTF-8.
#include "platform/program_arguments.h"

#include "platform/win32_text.h"

#include <windows.h>

#include <shellapi.h>

namespace trevo {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(WideToUtf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

} // namespace trevo
