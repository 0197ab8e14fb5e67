#pragma once
// Reading the index of a LOFi or LOFx, and the extraction info that loading a set shows: three
// lines per entry (number and name, size, stored hash). Loading keeps no entries; an extraction
// reads the index once, in its start checks, and works from what they read.

#include "app/job.h"
#include "app/job_control.h"
#include "formats/lof_format.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevo {

// A set's index as read from its file.
struct LOFixIndex {
    std::vector<TFileIndex> entries; // the accepted entries, in file order
    bool damaged = false;            // damage ended the index before its end
    // keepReading stopped the reading: the entries are those before it.
    bool aborted = false;
};

// The index of the LOFi or LOFx at path. The file is opened for reading only and closed
// before returning; keepReading (a job's abort test, with its events handled) is asked before
// each block that is read.
// Raises FileError on an I/O failure (a missing or unreadable file) and for a path of
// neither kind.
LOFixIndex ReadLOFixIndex(const std::string& path, const KeepReading& keepReading = {});

// What every reader says of a damaged index of that many entries.
std::string DamagedIndexLine(std::size_t entries);

// The extraction info for the entries, numbered from 1 (control characters in names shown
// as escapes):
//   "[k]" + name, size caption + " : " + size, "LOFi hash : " + stored hash.
std::vector<std::string> ExtractionInfoLines(const std::vector<TFileIndex>& entries);

// What loading a set gives the window: the info lines, or a refusal to show instead. The
// lines are made from the entries when asked for, one at a time, so that a set of a million
// entries is held once (as entries) rather than a second and third time as text.
struct LOFixInfo {
    std::optional<Refusal> refused; // the path is neither a LOFi nor a LOFx: nothing read
    std::vector<TFileIndex> entries;
    bool damaged = false; // damage ended the index: a last line says so

    // Three lines per entry, as ExtractionInfoLines gives them, and the damage line.
    std::size_t LineCount() const;
    std::string Line(std::size_t k) const; // k < LineCount()
    std::vector<std::string> Lines() const;
};

// The loader's work behind the window's LoadLOFixInfo. The window empties the info text
// first, then shows the refusal or the lines. Sets the status "Reading LOFi"/"Reading LOFx"
// before reading and "... done" after. An I/O failure propagates as FileError with the
// "Reading ..." status left in place and no lines given.
LOFixInfo LoadLOFixInfo(const std::string& path, ProgressPanel& panel);

} // namespace trevo
