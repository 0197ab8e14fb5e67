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
        throw std::runtime_error("cannot create a folder for the standard streams");
    folder_ = folder;
    ChildSpec spec;
    spec.argv.push_back(CliProgram());
    spec.argv.insert(spec.argv.end(), run.arguments.begin(), run.arguments.end());
    spec.environment = EnvironmentWithout(run.unsetEnvironment);
    spec.environment.insert(spec.environment.end(), run.extraEnvironment.begin(),
                            run.extraEnvironment.end());
    spec.inputFile = folder_ + "/in";
    spec.outputFile = folder_ + "/out";
    spec.errorFile = folder_ + "/err";
    spec.workingFolder = run.workingFolder;
    WriteAll(spec.inputFile, run.input);
    child_ = std::make_unique<ChildProcess>(spec);
}

CliProcess::~CliProcess() {
    child_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

CliResult CliProcess::Wait(std::chrono::milliseconds limit) {
    const ChildEnd end = child_->Wait(limit);
    CliResult result;
    result.exited = end.exited;
    result.status = end.status;
    result.output = ReadAll(folder_ + "/out");
    result.errorText = ReadAll(folder_ + "/err");
    return result;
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
