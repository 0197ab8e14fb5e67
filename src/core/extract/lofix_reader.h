#pragma once
// Reading the index of a LOFi or LOFx, and the extraction info that loading a set shows:
// three lines per entry (number and name, size, stored hash). Loading keeps no entries;
// the extraction engine reads the index again from the path when it starts.

#include "app/job.h"
#include "app/job_control.h"
#include "formats/lof_format.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trevo {

// The accepted entries of the LOFi or LOFx at path, in file order. The file is opened for
// reading only and closed before returning; beforeRecord (the window's event handling)
// runs before each record.
// Raises FileError on an I/O failure (missing file, a LOFx shorter than its trailer, a
// trailer that puts the index before the start of the file) and for a path of neither kind.
// *damaged (when given) tells whether damage ended the index before its end.
std::vector<TFileIndex> ReadLOFixIndex(const std::string& path,
                                       const std::function<void()>& beforeRecord = {},
                                       bool* damaged = nullptr);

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
