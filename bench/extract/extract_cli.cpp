// Runs one extraction from the command line, with a job control that shows nothing, so that
// the engine's speed can be compared with head/tail/dd and md5sum.
//   trevo_extract_cli [--hash] [--log] [--verbose] LOFI_OR_LOFX OUTPUT_FOLDER
// Exits with 1 when a target's digest differs from the stored one (or on an I/O error).
#include "extract/extract_engine.h"
#include "quiet_job_control.h"
#include "text/texts.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

int main(int argc, char** argv) {
    bool checkHashes = false;
    bool writeLog = false;
    bool verbose = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hash")
            checkHashes = true;
        else if (arg == "--log")
            writeLog = true;
        else if (arg == "--verbose")
            verbose = true;
        else
            args.push_back(arg);
    }
    if (args.size() != 2) {
        std::fputs("usage: trevo_extract_cli [--hash] [--log] [--verbose] LOFI_OR_LOFX "
                   "OUTPUT_FOLDER\n",
                   stderr);
        return 2;
    }
    std::string folder = args[1];
    if (folder.back() != '/')
        folder += '/';

    int wrong = 0;
    const std::string wrongPrefix = trevo::Tr(trevo::Rs::wrong_hash_for);
    struct CountingReport final : trevo::ExtractReport {
        void ClearInfo() override {}
        void AddInfoLine(const std::string& line) override {
            if (StartsWith(line, wrongPrefix))
                ++wrong;
            if (verbose)
                std::printf("%s\n", line.c_str());
        }
        const std::string& wrongPrefix;
        int& wrong;
        bool verbose;
        CountingReport(const std::string& prefix, int& count, bool print)
            : wrongPrefix(prefix), wrong(count), verbose(print) {}
    } report(wrongPrefix, wrong, verbose);
    try {
        trevo::bench::QuietJob job(trevo::JobSlot::Split);
        const trevo::ExtractRequest request{args[0], folder, writeLog, checkHashes};
        if (trevo::ExtractLOFix(request, job.slot, report).Outcome == trevo::JobOutcome::Refused)
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (wrong > 0) {
        std::fprintf(stderr, "%d wrong hash(es)\n", wrong);
        return 1;
    }
    return 0;
}
