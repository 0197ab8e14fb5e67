#include "cli_process.h"

#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace trevo::test {

std::string CliProgram() {
    return std::string(TREVO_PROGRAM_DIR) + "/trevo-cli";
}

CliProcess::CliProcess(const CliRun& run) {
    char folder[] = "/tmp/trevo-cli-run-XXXXXX";
    if (!::mkdtemp(folder))
        throw std::runtime_error("cannot create a folder for standard input");
    folder_ = folder;
    ChildSetup setup;
    setup.argv.push_back(CliProgram());
    setup.argv.insert(setup.argv.end(), run.arguments.begin(), run.arguments.end());
    setup.environment = EnvironmentWithout(run.unsetEnvironment);
    setup.environment.insert(setup.environment.end(), run.extraEnvironment.begin(),
                             run.extraEnvironment.end());
    setup.inputFile = folder_ + "/in";
    setup.outputFile = run.outputFile;
    setup.captureOutput = true;
    setup.captureError = true;
    setup.workingFolder = run.workingFolder;
    WriteAll(setup.inputFile, run.input);
    child_ = std::make_unique<ChildProcess>(setup);
}

CliProcess::~CliProcess() {
    child_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

CliResult CliProcess::Wait(std::chrono::milliseconds limit) {
    const ChildEnd end = child_->Wait(limit);
    return {end.exited, end.status, end.output, end.errorText};
}

CliResult RunCli(const CliRun& run) {
    CliProcess process(run);
    return process.Wait();
}

CliResult RunCli(const std::vector<std::string>& arguments) {
    CliRun run;
    run.arguments = arguments;
    return RunCli(run);
}

} // namespace trevo::test
