#pragma once
// Outputs that belong together (the index and the data file of a set; the parts of a split
// with their checksum list and scripts) take their final names together, so that the names
// never show some new files beside some earlier ones. A commit first notes what it is about
// to do in a hidden journal beside the first output, moves the earlier files of the names
// aside under hidden names, puts the new files in place (the first output last), then
// removes the earlier files and the journal. If the process dies in the middle, the next
// commit or recovery with the same first output reads the journal and finishes the commit
// (the new first output is in place) or undoes it (it is not): the names then hold either
// all the earlier files or all the new ones. A journal is trusted for nothing but plain names
// of its own folder, and only when this user (or the administrator) wrote it: in a folder
// that others may write into, someone else's file under a journal's name is left alone.

#include "platform/file_io.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevo {

// Keeps commits into one folder one at a time among all processes of the program: two jobs
// that write the same set or the same parts at once commit one after the other, and the
// last one to commit wins whole. Where the system offers no lock, nothing is held.
class FolderLock {
  public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    std::intptr_t handle_;
};

// The hidden name under which a commit keeps the earlier file of finalPath until the new one
// is in place: ".<name>.trevo-old-XXXXXXXX" in the same folder, the X being a digest of the
// whole name (so that the cut names of two long files differ).
std::string CommitBackupPath(const std::string& finalPath);
// The hidden journal of a commit whose first output is firstOutput.
std::string CommitJournalPath(const std::string& firstOutput);

// The most a commit journal may hold; a larger file under a journal's name is not read. The
// longest journal a commit writes is that of a split into the most parts trevo-cli makes
// (99999) with its checksum list and two scripts, each entry at its longest: a sign, two
// numbers of up to 20 digits, a temporary's name of up to 255 bytes and a final name of up
// to 765 (255 UTF-16 units of a Windows name in UTF-8), each ended by a zero byte. About
// 107 MB.
inline constexpr std::int64_t kMaxCommitJournalBytes =
    (99999 + 3) *
    static_cast<std::int64_t>(2 + 2 * 21 + (kMaxFileNameBytes + 1) + (3 * kMaxFileNameBytes + 1));

// Whether fileName is a name that this program gives its own working files in a folder: a
// temporary with its owner, a commit's journal or the hidden earlier file of a commit (in
// any letter case, as Windows compares names). An output under such a name would be taken
// for one of them by the recovery or by the removal of ended jobs' temporaries.
bool IsOwnWorkingName(std::string_view fileName);

// Finishes or undoes the commit with this first output that a killed process left half
// done, as its journal says; does nothing when there is no journal. Only files that the
// journal names are touched: an earlier file goes back under its name, a new file is
// removed only when it is still the very file that commit wrote. Raises FileError, naming
// the hidden file, when an earlier file cannot be put back. The form without a lock takes
// the folder's lock only when there is a journal.
// A journal is used only when it is a regular file of one name, not a link, that this
// process's user or the administrator owns, no larger than a commit writes one, whose
// entries name plain files of its own folder, the first one firstOutput's, each with a
// temporary of this program for its name. Anything else under the journal's name is left
// as it is, told through the commit warning, and the caller goes on as if there were none.
void RecoverInterruptedCommit(const std::string& firstOutput, const FolderLock& held);
void RecoverInterruptedCommit(const std::string& firstOutput);

// Where the recovery tells of a journal it leaves alone: one line, with the journal's path
// and why, told once in a process however often the journal is met. By default the line
// goes to standard error; a front end may show it its own way (an empty hook restores the
// default). Set it while no job runs.
using CommitWarningHook = std::function<void(const std::string& line)>;
void SetCommitWarningHook(CommitWarningHook hook);

// Outputs of one folder, written and closed, that wait under their temporary names to be
// committed together, with earlier files of other names that the commit removes (a LOFx takes
// the place of the LOF and LOFi of its name). Whatever is not committed (an abort, a failure)
// is removed with them.
class PendingOutputs {
  public:
    PendingOutputs() = default;
    ~PendingOutputs() { Discard(); }
    PendingOutputs(const PendingOutputs&) = delete;
    PendingOutputs& operator=(const PendingOutputs&) = delete;

    // Takes a written output over: closes it, reporting a failed close (the output is then
    // removed and the error raised), and keeps it for the commit. The first output added is
    // the commit's first output, put in place last.
    void Add(OutputFile& output);
    // The file at path, in the outputs' folder, goes as part of the commit: a kill leaves it
    // under its name or the new outputs in place, never both nor neither. Nothing happens to
    // the name when it holds no file at the commit; a folder under it fails the commit before
    // anything changes, as for an output. Added after the first output.
    void Remove(const std::string& path);
    std::size_t Count() const { return entries_.size(); }
    // Gives every output its final name, the first one last. Every output reaches the disk
    // first, then the journal of the commit; the names reach it after. Before anything is renamed
    // it recovers an interrupted commit with the same first output and checks that every name can
    // take a file (a folder under one of the names fails here, with nothing changed). A failure
    // while renaming puts the earlier files back and removes the new ones, then is raised. Nothing
    // is pending afterwards.
    void Commit(const FolderLock& held);
    // Takes the folder's lock for the commit.
    void Commit();
    // Removes every pending output.
    void Discard() noexcept;

  private:
    struct Entry {
        std::string temporaryName;
        std::string finalName;
        std::uint64_t device = 0; // which file was written
        std::uint64_t file = 0;
        int slot = -1;        // in the list of named temporaries
        bool hadFile = false; // an earlier file had the final name and is moved aside
        bool hidden = false;
        bool placed = false;
        bool removal = false; // no new file: the earlier one goes
    };
    void WriteJournal();
    void Hide(Entry& e);
    void Place(Entry& e);
    void RollBack();
    // Nothing is pending any more (the outputs were committed or removed).
    void Clear() noexcept {
        entries_.clear();
        flush_.reset();
        flushAll_ = false;
    }

    // How many outputs are flushed one by one as they are added, before one flush of the
    // whole file system serves the rest.
    static constexpr std::size_t kOutputsFlushedAlone = 4;

    std::string folder_; // with a trailing delimiter, or empty for the working folder
    std::vector<Entry> entries_;
    std::optional<FileSystemFlush> flush_;
    bool flushAll_ = false; // some outputs wait for flush_
};

} // namespace trevo
