// Runs one join from the command line, with a job control that shows nothing, so that the
// engine's speed can be compared with cat and md5sum.
//   trevo_join_cli [--hash] [--lofx] FILE...
#include "join/join_engine.h"
#include "quiet_job_control.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    trevo::JoinRequest request;
    request.Hashing = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hash")
            request.Hashing = true;
        else if (arg == "--lofx")
            request.MakeLOFx = true;
        else
            request.Paths.push_back(arg);
    }
    if (request.Paths.empty()) {
        std::fputs("usage: trevo_join_cli [--hash] [--lofx] FILE...\n", stderr);
        return 2;
    }
    try {
        trevo::bench::QuietJob job(trevo::JobSlot::Join);
        if (trevo::JoinFiles(request, job.slot).Outcome == trevo::JobOutcome::Refused)
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
