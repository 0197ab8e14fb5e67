#include "process_runner.h"

#include "temp_dir.h"

#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace trevo::test {

void MakeProgramFolder(const std::string& folder, const std::string& settingsText) {
    const fs::path from(TREVO_PROGRAM_DIR);
    fs::create_directories(folder);
    fs::copy_file(from / "trevo", fs::path(folder) / "trevo", fs::copy_options::overwrite_existing);
    for (const char* icon : {"lofi.ico", "lofx.ico", "lofi.svg", "lofx.svg"})
        fs::copy_file(from / icon, fs::path(folder) / icon, fs::copy_options::overwrite_existing);
    fs::copy(from / "lang", fs::path(folder) / "lang",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    if (!settingsText.empty())
        WriteAll((fs::path(folder) / "Settings.ini").string(), settingsText);
}

std::string DeliveredSettings() {
    return ReadAll((fs::path(TREVO_PROGRAM_DIR) / "Settings.ini").string());
}

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& args,
                         std::chrono::milliseconds limit, const std::vector<std::string>& extraEnv,
                         const std::string& workingFolder) {
    std::vector<std::string> argv{(fs::path(folder) / "trevo").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    BackgroundProcess process(argv, extraEnv, workingFolder);
    return process.Wait(limit);
}

ChildSetup ProgramSetup(const std::vector<std::string>& argv,
                        const std::vector<std::string>& extraEnv, const std::string& workingFolder,
                        const std::vector<int>& ignoredSignals) {
    const fs::path programFolder = fs::path(argv.at(0)).parent_path();
    std::vector<std::string> env = EnvironmentWithout({"QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"});
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    // A runtime folder of its own keeps Qt from warning about a missing one.
    const fs::path runtime = programFolder.parent_path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    env.emplace_back("XDG_RUNTIME_DIR=" + runtime.string());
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
