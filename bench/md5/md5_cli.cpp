// Hashes files from the command line the way the join and the extraction do: each file
// through HashFile (one worker per file, the waiting side handling events), with a job
// control that shows nothing. Prints "HASH  path" per file, like md5sum.
//   trevo_md5_cli FILE...            through HashFile
//   trevo_md5_cli --direct FILE...   Md5 on this thread, no worker (for comparison)
#include "formats/hash_file.h"
#include "formats/md5.h"
#include "platform/file_io.h"
#include "quiet_job_control.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

namespace {

std::string HashDirect(const std::string& path) {
    trevo::Md5 md5;
    trevo::File in;
    try {
        in.Open(path, trevo::File::Mode::Read);
    } catch (const trevo::FileError&) {
        return trevo::Md5::HashText(md5.Final());
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(trevo::kCopyBlockSize);
    for (;;) {
        const std::size_t got = in.Read(buffer.get(), trevo::kCopyBlockSize);
        md5.Update(buffer.get(), got);
        if (got < trevo::kCopyBlockSize)
            break;
    }
    return trevo::Md5::HashText(md5.Final());
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    const bool direct = argc > 1 && std::strcmp(argv[1], "--direct") == 0;
    if (direct)
        ++first;
    if (first >= argc) {
        std::fputs("usage: trevo_md5_cli [--direct] FILE...\n", stderr);
        return 2;
    }
    trevo::bench::QuietJob job(trevo::JobSlot::Join);
    const trevo::HashWaiting waiting = [&job] {
        job.slot.PumpEvents();
        return true;
    };
    try {
        for (int i = first; i < argc; ++i) {
            const std::string hash =
                direct ? HashDirect(argv[i]) : trevo::HashFile(argv[i], waiting).value();
            std::printf("%s  %s\n", hash.c_str(), argv[i]);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trevo_md5_cli: %s\n", e.what());
        return 1;
    }
    return 0;
}
