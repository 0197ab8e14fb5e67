#pragma once
// The subcommands of trevo-cli, each taking what its command line gave and answering the
// exit status. They run the window's engines (and the core's verify and rejoin jobs) in a
// terminal job slot; the command line itself is read in main.cpp.

#include <cstdint>
#include <string>
#include <vector>

namespace trevo::cli {

struct CommonOptions {
    bool quiet = false;    // only errors are printed
    bool progress = false; // a progress line also when standard error is not a terminal
};

struct JoinOptions {
    std::vector<std::string> files; // paths, "-" and "@LISTFILE"
    std::string output;             // -o: the name of the outputs, or a folder for them
    bool lofx = false;
    bool noHash = false;
    bool log = false;
};

struct ListOptions {
    std::string set;
    bool json = false;
};

struct VerifyOptions {
    std::string set;
};

struct ExtractOptions {
    std::string set;
    std::string folder; // -C
    bool noCheck = false;
    bool originalNames = false;
    bool log = false;
    bool verbose = false; // -v: every line of the window's report
};

struct SplitOptions {
    std::string file;
    std::int64_t parts = 0; // -n
    bool partsGiven = false;
    std::string size; // -b
    bool fat32 = false;
    bool dvd = false;
    bool cd = false;
    std::string folder; // -C
    bool log = false;
    bool manifest = false;   // --manifest: the default, kept for scripts that say it
    bool noManifest = false; // --no-manifest
    bool scripts = false;
};

struct RejoinOptions {
    std::string firstPart;
    std::string output; // -o: the file to write, or a folder for it
    bool deleteParts = false;
};

// The most parts one split may make: more would fill a folder with files no one can handle
// (the window stops at 999; five digits are plenty for a terminal).
inline constexpr std::int64_t kMaxCliParts = 99999;

int RunJoin(const JoinOptions& options, const CommonOptions& common);
int RunList(const ListOptions& options, const CommonOptions& common);
int RunVerify(const VerifyOptions& options, const CommonOptions& common);
int RunExtract(const ExtractOptions& options, const CommonOptions& common);
int RunSplit(const SplitOptions& options, const CommonOptions& common);
int RunRejoin(const RejoinOptions& options, const CommonOptions& common);

} // namespace trevo::cli
