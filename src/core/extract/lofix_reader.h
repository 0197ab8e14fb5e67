#pragma once
// Reading the index of a LOFi or LOFx, with what it tells of the set (damage, entries the
// data cannot fill), and the extraction info that loading a set shows: three lines per entry
// (number and name, size, stored hash). Loading keeps no entries; an extraction reads the
// index once, in its start checks, and works from what they read.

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
    // The set is damaged: damage ended the index before its end, the index holds no entry (no
    // join writes a set of none), or the data area holds bytes that no entry accounts for (an
    // index cut short at the end of an entry).
    bool damaged = false;
    // keepReading stopped the reading: the entries are those before it, and the set was not
    // looked at further.
    bool aborted = false;
    // The bytes of the data area (the LOF, or a LOFx's bytes before its index); -1 when a
    // LOFi's LOF is not there to measure.
    std::int64_t dataBytes = -1;
};

// The index of the LOFi or LOFx at path. The file is opened for reading only and closed
// before returning; keepReading (a job's abort test, with its events handled) is asked before
// each block that is read. A LOFi's LOF is measured, never read.
// Raises FileError on an I/O failure (a missing or unreadable file) and for a path of
// neither kind.
LOFixIndex ReadLOFixIndex(const std::string& path, const KeepReading& keepReading = {});

// An entry whose bytes the data area does not hold in full: its number (from 1) and how many
// of them it holds.
struct ShortEntry {
    std::size_t number = 0;
    std::int64_t held = 0;
};
// The entries of the index that its data area leaves short, in order (none when the data
// area could not be measured). Only a set whose data area is smaller than the sizes of its
// entries add up to has any.
std::vector<ShortEntry> ShortEntries(const LOFixIndex& index);

// What a listing says of them: "[k]name is short: the data file held only x of its y bytes."
std::string ShortEntryLine(const TFileIndex& entry, const ShortEntry& shortEntry);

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
    std::vector<ShortEntry> shortEntries; // a line for each after the entries
    bool damaged = false;                 // a damaged set: a last line says so

    // Three lines per entry, as ExtractionInfoLines gives them, a line for each short entry,
    // and the damage line.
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
