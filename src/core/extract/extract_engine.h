#pragma once
// Extraction of a joined set: the start checks of the Split button's LOF page and the
// engine that writes each entry back as "[k]name" into the output folder, then checks
// every target against its stored MD5. The engine reports through JobControl and a
// report sink that the window mirrors into its extraction info text.

#include "app/job_control.h"

#include <cstddef>
#include <functional>
#include <string>

namespace trevo {

// Where the engine's info lines go; the window shows them as they arrive.
struct ExtractReport {
    std::function<void()> clearInfo;                     // empties the info text
    std::function<void(const std::string&)> addInfoLine; // appends one line
};

// The output folder for a run: the chosen folder when there is one, otherwise the folder
// of the container with a trailing delimiter; a bare file name gives the current folder
// ("./"), never the root folder.
std::string ExtractionOutputFolder(const std::string& outputPathText, const std::string& path);

// The file name that entry k (from 1) is written under: "[k]" + the name without any
// folder part (everything up to its last "/" or "\" is dropped).
std::string ExtractTargetName(std::size_t k, const std::string& name);
// The output folder followed by that name.
std::string ExtractTargetPath(const std::string& outputFolder, std::size_t k,
                              const std::string& name);

// "Extraction.log" in the output folder.
std::string ExtractionLogPath(const std::string& outputFolder);

// The outcome of the start checks.
struct LOFixStart {
    bool start = false;       // false: the start is refused
    std::string message;      // the message to show for a refusal; empty for a silent one
    std::string outputFolder; // the folder to extract into, when starting
};

// The start checks of the LOF page, made after BeginJob and before anything is written:
// an empty path; a LOFi whose LOF is missing; a path of neither kind (refused silently);
// and an output (any target, or the log when writeLog is set) that is the container or
// its data file itself. Reads the index for the last check; an index that cannot be read
// is left for the engine to report.
LOFixStart CheckLOFixStart(const std::string& path, const std::string& outputPathText,
                           bool writeLog, JobControl& jc);

// The LOF branch of the Split button after BeginJob: the start checks, then the engine.
// A refused start calls CancelJob on the split slot and changes nothing else; the caller
// shows the message (when not empty) and does not close the window. FileError from the
// engine propagates with the slot already back to idle.
LOFixStart StartLOFixExtraction(const std::string& path, const std::string& outputPathText,
                                bool writeLog, bool checkHashes, JobControl& jc,
                                const ExtractReport& report);

// Writes every entry of the LOFi or LOFx at path into outputFolder (which ends with a
// delimiter), then, unless aborted and when checkHashes is set, re-reads each target and
// compares its MD5 with the stored hash. The caller has begun the split slot's job and,
// for a LOFi, made sure that the LOF exists. Ends through FinishJob. On an I/O failure
// the open files and the log are closed (the error text logged first), the slot is
// returned to idle and the FileError is rethrown.
void ExtractLOFix(const std::string& path, const std::string& outputFolder, bool writeLog,
                  bool checkHashes, JobControl& jc, const ExtractReport& report);

} // namespace trevo
