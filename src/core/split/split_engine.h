#pragma once
// The plain split job: cuts one file into numbered raw parts (name.001, name.002, ...) in
// an output folder, with progress on the job control and an optional Split.log. Parts are
// byte ranges of the input back to back; joined in number order they give the file again.

#include "app/job_control.h"
#include "platform/file_io.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevo {

enum class SplitMode { IntoParts, AfterSize };

// The MD5s of what a split copied: each part's and the whole input's (the parts back to
// back), as hash texts (32 uppercase hexadecimal digits).
struct SplitDigests {
    std::vector<std::string> Parts; // in part order
    std::string Whole;
};

// What the window hands the job when it starts; later changes of the controls do not reach
// a running job.
struct SplitRequest {
    std::string InputPath;
    std::string OutputFolder; // ends with a path delimiter; names are appended directly
    bool WriteLog = false;
    SplitMode Mode = SplitMode::AfterSize;
    std::int32_t PartsWanted = 2;     // IntoParts: number of parts, at least 1
    std::int32_t SizeValue = 1;       // AfterSize: part size in units, at least 1
    std::int64_t UnitBytes = 1000000; // AfterSize: bytes per unit, at least 1
    // When set, the bytes copied into the parts are fed to MD5s as they pass (the input is
    // still read once, but through the buffer rather than the kernel's copy); the digests
    // are filled in when the split finishes, and left empty when it is aborted.
    SplitDigests* Digests = nullptr;
    // Written beside the parts and committed with them: FILE.md5 (each part's MD5 and the
    // whole file's, in md5sum's format) and the scripts FILE.join.sh and FILE.join.bat that
    // rebuild the file without this program (Scripts implies the checksum list, which the
    // scripts check against).
    bool Manifest = false;
    bool Scripts = false;
};

// The figures of one job.
struct SplitLayout {
    std::int64_t InputSize = 0;
    std::int64_t PartSize = 0;  // bytes per part; the part that reaches the end may be shorter
    std::int64_t PartCount = 0; // number of part files
};

// Plans the parts of an input of inputSize bytes (at least 0). Raises std::invalid_argument
// for a request outside its ranges (a part count or size below 1).
SplitLayout PlanSplit(const SplitRequest& request, std::int64_t inputSize);

// How many digits every part number of a split into partCount parts has: three up to 999
// parts, else as many as partCount has (".0001" to ".1500"), so that the names sort in
// number order, as a shell's FILE.* gives them to cat.
int PartNumberWidth(std::int64_t partCount);

// The file name of part number (from 1): the input's name, ".", and the number padded with
// zeros to width digits ("movie.avi.001", "data.0042"). A number with more digits than width
// is written whole.
std::string SplitPartName(std::string_view inputPath, std::int64_t number, int width);

// The part number that fileName stands for among the parts of the input named inputName
// whose numbers have width digits, or 0. Exactly as SplitPartName makes the names: with width
// 3, "data.007" and "data.1000" are parts 7 and 1000, "data.0007" none; with width 4,
// "data.0007" is part 7 and "data.007" none.
std::int64_t SplitPartNumber(std::string_view inputName, std::string_view fileName, int width);

// The width of the part numbers of a split whose first part is named fileName: the digits
// after its last "." when they stand for 1 and are at least three ("FILE.001": 3,
// "FILE.0001": 4); 0 when fileName is no first part.
int FirstPartWidth(std::string_view fileName);

// The name of the log that a logged split writes into its output folder.
inline constexpr const char* kSplitLogName = "Split.log";

// The checks to make before a split touches anything: an empty input path ("Please load
// a file to split"), an input that cannot be measured (missing, or a folder: refused with
// the system's reason), a request outside its ranges, and a part or Split.log that would
// be the input itself. Nothing when the split may run.
std::optional<Refusal> CheckSplitStart(const SplitRequest& request);

// The files beside the parts that a split may write besides them, in the order they are
// written: FILE.md5, FILE.join.sh, FILE.join.bat.
std::vector<std::string> SplitExtraPaths(const SplitRequest& request);

// Runs the split as one job of the slot, from the log's first line to FinishJob; refuses
// what CheckSplitStart refuses before anything is created or emptied. The parts (with the
// checksum list and scripts when asked for) are written under temporary names and take their
// names together at the end, so that an abort or a failure leaves every part of an earlier
// split as it was, and two splits into one folder at once leave the parts of one of them.
// Parts of an earlier split numbered after the last new one, and checksum lists or scripts
// that this split does not replace, are left alone and named in the result's notes. A failed
// file operation closes what is open, logs the error when the log is open, returns the slot
// to idle and is raised again.
JobResult SplitPlainFile(const SplitRequest& request, JobProgress& progress);

} // namespace trevo
