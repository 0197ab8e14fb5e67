#pragma once
// Extraction of a joined set: the start checks of the Split button's LOF page and the
// engine that writes each entry back as "[k]name" into the output folder, then checks
// every target against its stored MD5. The engine reports through its slot's JobProgress
// and through a report that the window mirrors into its extraction info text.

#include "app/job.h"
#include "formats/lof_format.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace trevo {

// What the Split button takes from the window on the LOF page when the job starts.
struct ExtractRequest {
    std::string Path;         // the LOFi or LOFx
    std::string OutputFolder; // ends with a path delimiter; see ExtractionOutputFolder
    bool WriteLog = false;
    bool CheckHashes = true;
    // Targets take the stored names alone, made as the "[k]" names are but without the
    // number (see ExtractTargetName); a name that is taken refuses the start.
    bool OriginalNames = false;
};

// How an entry fared in the check against its stored hash.
enum class EntryCheck { Correct, Wrong, NoHash };

// Where the engine's info lines go; the window shows them as they arrive. Besides the lines,
// a report may follow the entries one by one (a terminal sums them up).
class ExtractReport {
  public:
    virtual ~ExtractReport() = default;
    virtual void ClearInfo() = 0;
    virtual void AddInfoLine(const std::string& line) = 0;
    // A line that warns (a damaged index, a name that had to change, a short or unwritten
    // target, the failed checks); the window shows it among the others.
    virtual void AddWarning(const std::string& line) { AddInfoLine(line); }
    // Entry k (from 1) was written whole.
    virtual void EntryWritten(std::size_t /*k*/) {}
    // Entry k was checked.
    virtual void EntryChecked(std::size_t /*k*/, EntryCheck /*check*/) {}
    // The set's index was read, before anything is written (a progress line names the
    // entries); they stay as they are until the extraction returns.
    virtual void IndexRead(const std::vector<TFileIndex>& /*entries*/) {}
};

// The output folder for a run: the chosen folder when there is one, otherwise the folder
// of the container with a trailing delimiter; a bare file name gives the current folder
// ("./"), never the root folder.
std::string ExtractionOutputFolder(const std::string& outputPathText, const std::string& path);

// The file name that entry k (from 1) is written under: "[k]" + the name without any
// folder part (everything up to its last "/" or "\" is dropped), its control characters
// replaced by "_", cut to the file system's limit (the number and the extension kept), and
// on Windows without the characters and device names Windows refuses.
// With originalNames the "[k]" is left out and everything else made the same way.
std::string ExtractTargetName(std::size_t k, const std::string& name, bool originalNames = false);
// The output folder followed by that name.
std::string ExtractTargetPath(const std::string& outputFolder, std::size_t k,
                              const std::string& name, bool originalNames = false);

// "Extraction.log" in the output folder.
std::string ExtractionLogPath(const std::string& outputFolder);

// The checks of a set's path alone: an empty path; a path of neither kind (refused without
// a word); a LOFi whose LOF is missing.
std::optional<Refusal> CheckSetPath(const std::string& path);

// The start checks of the LOF page, made before anything is written: an empty path; a
// path of neither kind (refused without a word); a LOFi whose LOF is missing; and an
// output (any target, or the log when it is written) that is the container or its data
// file itself. Reads the index for the last check (an extraction makes these checks on the
// index it goes on to extract, read once); an index that cannot be read is left for the
// engine to report. With OriginalNames also a target name that already names
// something in the output folder, or that an earlier entry's target takes: the numbered
// names cannot meet, the stored ones can, and no file may silently replace another; and a
// name of the kind the program gives its own temporaries, commit journals and hidden
// earlier files, which a later job in the folder would take for its own (the numbered
// names never start with a dot).
std::optional<Refusal> CheckExtractStart(const ExtractRequest& request);

// Writes every entry of the set into the output folder, then, unless aborted and when
// CheckHashes is set, re-reads each target and compares its MD5 with the stored hash. An
// abort is seen between the blocks of the index too, and ends the job as aborted. Runs
// as one job of the slot: begins it, refuses what CheckExtractStart refuses, ends through
// FinishJob. On an I/O failure the open files and the log are closed (the error text logged
// first), the slot is returned to idle and the FileError is raised again.
JobResult ExtractLOFix(const ExtractRequest& request, JobProgress& progress, ExtractReport& report);

} // namespace trevo
