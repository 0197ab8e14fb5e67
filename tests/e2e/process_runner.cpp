#include "process_runner.h"

#include "platform/platform_text.h"
#include "temp_dir.h"

#include <filesystem>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace trevo::test {

namespace {

#ifdef _WIN32
constexpr const char* kProgram = "trevo.exe";
#else
constexpr const char* kProgram = "trevo";
#endif

#ifdef _WIN32
// Qt's windows platform warns on standard error where wine lacks a call that Windows 10 has
// (per-monitor DPI awareness); those lines say nothing about the program.
std::string WithoutWineWarnings(const std::string& text) {
    std::string kept;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string_view line(text.data() + from, end - from);
        if (!line.starts_with("qt.qpa.windows: SetProcessDpiAwarenessContext") &&
            !line.starts_with("EnableNonClientDpiScaling() failed"))
            kept += line;
        from = end;
    }
    return kept;
}
#endif

} // namespace

void MakeProgramFolder(const std::string& folderText, const std::string& settingsText) {
    const fs::path from(TREVO_PROGRAM_DIR);
    // The folder's name is UTF-8 text, which a narrow path would read in the ANSI code page
    // on Windows.
    const fs::path folder = ToPath(folderText);
    fs::create_directories(folder);
    fs::copy_file(from / kProgram, folder / kProgram, fs::copy_options::overwrite_existing);
#ifdef _WIN32
    // The DLLs and Qt's plugins go with the program there.
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.path().extension() == ".dll")
            fs::copy_file(entry.path(), folder / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    for (const char* plugins : {"platforms", "styles"})
        if (fs::exists(from / plugins))
            fs::copy(from / plugins, folder / plugins,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
#endif
    for (const char* icon : {"lofi.ico", "lofx.ico", "lofi.svg", "lofx.svg"})
        fs::copy_file(from / icon, folder / icon, fs::copy_options::overwrite_existing);
    fs::copy(from / "lang", folder / "lang",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!settingsText.empty())
        WriteAll(folderText + "/Settings.ini", settingsText);
}

std::string DeliveredSettings() {
    return ReadAll((fs::path(TREVO_PROGRAM_DIR) / "Settings.ini").string());
}

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit, const std::vector<std::string>& extraEnv,
                         const std::string& workingFolder) {
    std::vector<std::string> argv{PathToUtf8(ToPath(folder) / kProgram)};
    argv.insert(argv.end(), args.begin(), args.end());
    BackgroundProcess process(argv, extraEnv, workingFolder);
    ProcessResult result = process.Wait(limit);
#ifdef _WIN32
    result.errorText = WithoutWineWarnings(result.errorText);
#endif
    return result;
}

ChildSetup ProgramSetup(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extraEnv, const std::string& workingFolder,
                        const std::vector<int>& ignoredSignals) {
#ifdef _WIN32
    // Qt's offscreen platform does not run under wine: the program shows its window on the
    // test's display (windows platform).
    std::vector<std::string> env = EnvironmentWithout({"QT_QPA_PLATFORM"});
    env.emplace_back("QT_QPA_PLATFORM=windows");
#else
    std::vector<std::string> env = EnvironmentWithout({"QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"});
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    // A runtime folder of its own keeps Qt from warning about a missing one.
    const fs::path runtime = fs::path(argv.at(0)).parent_path().parent_path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    env.emplace_back("XDG_RUNTIME_DIR=" + runtime.string());
#endif
    for (const std::string& entry : extraEnv) {
        if (entry.starts_with('-')) {
            const std::string prefix = entry.substr(1) + "=";
            std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
        } else {
            env.push_back(entry);
        }
    }

    ChildSetup setup;
    setup.argv = argv;
    setup.environment = std::move(env);
    setup.workingFolder = workingFolder;
    setup.ignoredSignals = ignoredSignals;
    // Outside the program folder, so that the folder holds only what the program wrote.
    setup.captureError = true;
    return setup;
}

} // namespace trevo::test
