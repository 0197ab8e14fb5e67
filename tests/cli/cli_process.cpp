/*
 * Turns a CliRun into a ChildSetup, starts the child and hands back its end as a CliResult. Both
 * RunCli forms build a CliProcess and wait for it.
 */
#include "cli_process.h"

#include "temp_dir.h"

#include <memory>

namespace trevo::test {

std::string CliProgram() {
#ifdef _WIN32
    return std::string(TREVO_PROGRAM_DIR) + "/trevo-cli.exe";
#else
    return std::string(TREVO_PROGRAM_DIR) + "/trevo-cli";
#endif
}

CliProcess::CliProcess(const CliRun& run) {
    ChildSetup setup;
    setup.argv = run.runUnder;
    // With runUnder empty, trevo-cli itself is the first entry of argv.
    setup.argv.push_back(CliProgram());
    setup.argv.insert(setup.argv.end(), run.arguments.begin(), run.arguments.end());
    setup.environment = EnvironmentWithout(run.unsetEnvironment);
    // Added after the removal, so one run can replace a variable's value.
    setup.environment.insert(setup.environment.end(), run.extraEnvironment.begin(),
                             run.extraEnvironment.end());
    setup.inputFile = inputFolder_.Path("in");
    setup.outputFile = run.outputFile;
    setup.captureOutput = true;
    setup.captureError = true;
    setup.workingFolder = run.workingFolder;
    // The child reads this file, so it is written before the start.
    WriteAll(setup.inputFile, run.input);
    child_ = std::make_unique<ChildProcess>(setup);
}

// The child ends before its standard input's folder goes.
CliProcess::~CliProcess() {
    child_.reset();
}

CliResult CliProcess::Wait(std::chrono::milliseconds limit) {
    const ChildEnd end = child_->Wait(limit);
    return {end.exited, end.status, end.output, end.errorText};
}

CliResult RunCli(const CliRun& run) {
    CliProcess process(run);
    // No limit is passed, so the child is killed after five minutes.
    return process.Wait();
}

CliResult RunCli(const std::vector<std::string>& arguments) {
    CliRun run;
    run.arguments = arguments;
    return RunCli(run);
}

} // namespace trevo::test
