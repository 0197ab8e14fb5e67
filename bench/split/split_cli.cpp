// Runs one plain split from the command line, with a job control that shows nothing, so
// that the engine's speed can be compared with other splitters.
//   trevo_split_cli INPUT OUTFOLDER parts N
//   trevo_split_cli INPUT OUTFOLDER size VALUE UNITBYTES
#include "platform/platform_text.h"
#include "quiet_job_control.h"
#include "split/split_engine.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: trevo_split_cli INPUT OUTFOLDER parts N\n"
               "       trevo_split_cli INPUT OUTFOLDER size VALUE UNITBYTES\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5)
        return Usage();
    trevo::SplitRequest request;
    request.InputPath = argv[1];
    request.OutputFolder = trevo::IncludeTrailingDelimiter(argv[2]);
    const std::string mode = argv[3];
    try {
        if (mode == "parts" && argc == 5) {
            request.Mode = trevo::SplitMode::IntoParts;
            request.PartsWanted = std::stoi(argv[4]);
        } else if (mode == "size" && argc == 6) {
            request.Mode = trevo::SplitMode::AfterSize;
            request.SizeValue = std::stoi(argv[4]);
            request.UnitBytes = std::stoll(argv[5]);
        } else {
            return Usage();
        }
        trevo::bench::QuietJob job(trevo::JobSlot::Split);
        if (trevo::SplitPlainFile(request, job.slot).Outcome == trevo::JobOutcome::Refused)
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
