#include "platform/output_commit.h"

#include "platform/file_io_native.h"
#include "platform/platform_text.h"
#include "platform/temporaries.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace trevo {
namespace {

// FNV-1a: a short, stable digest of a name, so that the hidden names of two long files
// that share their first 230 bytes still differ.
std::string NameDigest(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
    return digits;
}

// ".<name><tail><digest>" beside path, the name cut to keep within the length limit.
std::string HiddenPath(const std::string& path, std::string_view tail) {
    const std::string name = ExtractFileName(path);
    const std::string_view kept = CutUtf8(name, kMaxFileNameBytes - 1 - tail.size() - 8);
    return ExtractFilePath(path) + "." + std::string(kept) + std::string(tail) + NameDigest(name);
}

std::string FolderOf(const std::string& path) {
    const std::string folder = ExtractFilePath(path);
    return folder.empty() ? std::string(".") : folder;
}

bool IsThere(const std::string& path) {
    return native::KindOfEntry(path) != native::EntryKind::Missing;
}

// One output of a commit, as its journal keeps it.
struct JournalEntry {
    bool hadFile = false;     // an earlier file had the name and was moved aside
    bool removal = false;     // no new file takes the name: the earlier one goes
    std::uint64_t device = 0; // the new file
    std::uint64_t file = 0;
    std::string temporaryName; // the new file's name until it is put in place
    std::string finalName;
};

// Each entry as five fields, each ended by a zero byte (no file name holds one): "+" or "-",
// device, file number, temporary name, final name. An earlier file that goes without a new
// one is "x", 0, 0, an empty name and its name.
std::string FormatJournal(const std::vector<JournalEntry>& entries) {
    std::string text;
    for (const JournalEntry& e : entries) {
        for (const std::string& field :
             {std::string(e.removal   ? "x"
                          : e.hadFile ? "+"
                                      : "-"),
              std::to_string(e.device), std::to_string(e.file), e.temporaryName, e.finalName}) {
            text += field;
            text += '\0';
        }
    }
    return text;
}

bool ParseNumber(std::string_view text, std::uint64_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The longest field of a journal: a final name of 255 UTF-16 units of a Windows name in UTF-8.
constexpr std::size_t kMaxJournalField = 3 * kMaxFileNameBytes;

// A name of one file in the journal's own folder: no folder part, nothing that leads
// elsewhere.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// A journal's entries one after the other from the file's position on, each checked: what
// no commit of this program writes is Bad. A last entry cut short (the process died writing
// it, before any name changed) is left out. The journal is read through one small block, so
// that even the longest costs no more memory than that.
class JournalReader {
  public:
    explicit JournalReader(File& file) : file_(file), block_(64 * 1024) {}

    enum class Next { Entry, End, Bad };
    Next Read(JournalEntry& e) {
        std::string fields[5];
        for (std::string& field : fields) {
            switch (ReadField(field)) {
            case Field::Whole:
                break;
            case Field::CutShort:
                return Next::End;
            case Field::TooLong:
                return Next::Bad;
            }
        }
        if (!ParseNumber(fields[1], e.device) || !ParseNumber(fields[2], e.file) ||
            !IsPlainFileName(fields[4]))
            return Next::Bad;
        e.removal = fields[0] == "x";
        if (e.removal) {
            if (e.device != 0 || e.file != 0 || !fields[3].empty())
                return Next::Bad;
        } else if ((fields[0] != "+" && fields[0] != "-") || !IsPlainFileName(fields[3]) ||
                   !IsTemporaryNameOf(fields[3], fields[4])) {
            return Next::Bad;
        }
        e.hadFile = fields[0] != "-";
        e.temporaryName = std::move(fields[3]);
        e.finalName = std::move(fields[4]);
        return Next::Entry;
    }

  private:
    enum class Field { Whole, CutShort, TooLong };
    // The bytes up to the next zero byte.
    Field ReadField(std::string& field) {
        field.clear();
        while (true) {
            const char* const begin = block_.data() + at_;
            const char* const end = block_.data() + filled_;
            const char* const zero = std::find(begin, end, '\0');
            field.append(begin, zero);
            if (field.size() > kMaxJournalField)
                return Field::TooLong;
            if (zero != end) {
                at_ = static_cast<std::size_t>(zero - block_.data()) + 1;
                return Field::Whole;
            }
            at_ = 0;
            filled_ = file_.Read(block_.data(), block_.size());
            if (filled_ == 0)
                return Field::CutShort;
        }
    }

    File& file_;
    std::vector<char> block_;
    std::size_t at_ = 0, filled_ = 0;
};

// Whether the file at path is the very file that a journal entry names as new.
bool IsNewFileOf(const std::string& path, const JournalEntry& e) {
    std::uint64_t device = 0, file = 0;
    return native::IdentityOf(path, device, file) && device == e.device && file == e.file;
}

[[noreturn]] void ThrowNotPutBack(const std::string& final, const std::string& backup,
                                  const FileError& error) {
    throw FileError(final, "the earlier file is kept as " + backup +
                               " and could not be put back (" + error.SystemText() + ")");
}

void RemoveQuietly(const std::string& path) {
    try {
        native::CheckFault(FileOperation::Remove, path, 0);
        native::Delete(path);
    } catch (const FileError&) {
        // Left for the next recovery; nothing depends on it.
    }
}

std::mutex warningLock;
CommitWarningHook warningHook;
std::set<std::string> warned; // once each: a job looks for the same journal more than once

void Warn(const std::string& line) {
    CommitWarningHook hook;
    {
        const std::lock_guard guard(warningLock);
        if (!warned.insert(line).second)
            return;
        hook = warningHook;
    }
    if (hook)
        hook(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Opens the journal of a commit whose first output is named firstName, for reading, once
// it is sure that it can be trusted; otherwise answers why it is not used.
std::optional<std::string> OpenJournal(const std::string& journal, const std::string& firstName,
                                       File& file) {
    switch (native::KindOfEntry(journal)) {
    case native::EntryKind::File:
        break;
    case native::EntryKind::Link:
        return "it is a link";
    default:
        return "it is no regular file";
    }
    try {
        file.Open(journal, File::Mode::Read);
        // The file opened is the one that has the name (no link put there meanwhile), has
        // no other name, and was written by this user or the administrator.
        std::uint64_t device = 0, number = 0;
        if (!native::IdentityOf(journal, device, number) || device != file.StampAtOpen().device ||
            number != file.StampAtOpen().file)
            return "it changed while it was opened";
        if (!native::HasTrustedOwner(file.NativeHandle()))
            return "it belongs to another user, or has a second name";
        if (file.StampAtOpen().size > kMaxCommitJournalBytes)
            return "it is larger than any journal (" + std::to_string(file.StampAtOpen().size) +
                   " bytes)";
        // Every entry is checked before any is acted on.
        JournalReader reader(file);
        JournalEntry e;
        bool first = true;
        JournalReader::Next next;
        while ((next = reader.Read(e)) == JournalReader::Next::Entry)
            if (std::exchange(first, false) && (e.finalName != firstName || e.removal))
                return "its first entry is not " + EscapeControls(firstName);
        if (next == JournalReader::Next::Bad)
            return "it names files that are not a commit's own in its folder";
        file.Seek(0);
    } catch (const FileError& error) {
        return "it cannot be read (" + error.SystemText() + ")";
    }
    return std::nullopt;
}

} // namespace

FolderLock::FolderLock(const std::string& folder) : handle_(native::LockFolder(folder)) {}

FolderLock::~FolderLock() {
    native::UnlockFolder(handle_);
}

std::string CommitBackupPath(const std::string& finalPath) {
    return HiddenPath(finalPath, ".trevo-old-");
}

std::string CommitJournalPath(const std::string& firstOutput) {
    return HiddenPath(firstOutput, ".trevo-commit-");
}

bool IsOwnWorkingName(std::string_view fileName) {
    std::string lower(fileName);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (!OwnerTagOf(lower).empty())
        return true;
    // ".<name>.trevo-commit-XXXXXXXX" and ".<name>.trevo-old-XXXXXXXX", X a hex digit.
    const std::string_view name = lower;
    if (!name.starts_with('.') || name.size() < 9)
        return false;
    const std::string_view digest = name.substr(name.size() - 8);
    if (digest.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return false;
    const std::string_view before = name.substr(1, name.size() - 9);
    return before.ends_with(".trevo-commit-") || before.ends_with(".trevo-old-");
}

void SetCommitWarningHook(CommitWarningHook hook) {
    const std::lock_guard guard(warningLock);
    warningHook = std::move(hook);
}

void RecoverInterruptedCommit(const std::string& firstOutput, const FolderLock&) {
    const std::string journal = CommitJournalPath(firstOutput);
    if (!IsThere(journal))
        return;
    File file;
    if (const auto doubt = OpenJournal(journal, ExtractFileName(firstOutput), file)) {
        Warn("Not finishing an interrupted commit from " + EscapeControls(journal) + ": " + *doubt +
             ". The file is left as it is.");
        return;
    }
    const std::string folder = ExtractFilePath(firstOutput);
    JournalReader reader(file);
    JournalEntry e;
    bool first = true, finished = false;
    JournalReader::Next next;
    while ((next = reader.Read(e)) == JournalReader::Next::Entry) {
        // The first output is put in place last: when it is the new file, every new file is.
        if (std::exchange(first, false))
            finished = IsNewFileOf(folder + e.finalName, e);
        const std::string final = folder + e.finalName;
        const std::string backup = CommitBackupPath(final);
        if (finished) {
            if (e.hadFile)
                native::Delete(backup);
            continue;
        }
        if (!e.removal) {
            const std::string temporary = folder + e.temporaryName;
            if (IsNewFileOf(temporary, e))
                native::Delete(temporary);
            if (IsNewFileOf(final, e)) {
                if (!e.hadFile)
                    native::Delete(final);
            }
        }
        if (e.hadFile && IsThere(backup)) {
            try {
                native::Rename(backup, final);
            } catch (const FileError& error) {
                ThrowNotPutBack(final, backup, error);
            }
        }
    }
    file.Close();
    // Only a journal read to its end as it was checked is done with.
    if (next == JournalReader::Next::End)
        native::Delete(journal);
}

void RecoverInterruptedCommit(const std::string& firstOutput) {
    if (!IsThere(CommitJournalPath(firstOutput)))
        return;
    const FolderLock lock(FolderOf(firstOutput));
    RecoverInterruptedCommit(firstOutput, lock);
}

void PendingOutputs::Add(OutputFile& output) {
    Entry e;
    try {
        output.KeepModeOfReplaced();
        if (entries_.empty()) {
            folder_ = ExtractFilePath(output.finalPath_);
            // Opened before the later outputs are written, so that the one flush of them all
            // reports a write of theirs that failed.
            if (SyncOutputs())
                flush_.emplace(folder_);
        }
        // The first few outputs are flushed one by one (a pair of index and data needs no
        // more); the rest wait for one flush of the whole file system, where there is one.
        if (SyncOutputs() && !output.flushed_) {
            if (entries_.size() < kOutputsFlushedAlone || !flush_ || !flush_->Available())
                output.file_.SyncData();
            else
                flushAll_ = true;
        }
        output.NameTemporary();
        const FileStamp stamp = output.file_.Stamp();
        e.device = stamp.device;
        e.file = stamp.file;
        output.file_.Close();
    } catch (...) {
        output.Discard();
        throw;
    }
    e.temporaryName = ExtractFileName(output.temporaryPath_);
    e.finalName = ExtractFileName(output.finalPath_);
    // The temporary is ours now: the output forgets it.
    e.slot = std::exchange(output.slot_, -1);
    output.temporaryPath_.clear();
    output.finalPath_.clear();
    entries_.push_back(std::move(e));
}

void PendingOutputs::Remove(const std::string& path) {
    Entry e;
    e.finalName = ExtractFileName(path);
    e.removal = true;
    entries_.push_back(std::move(e));
}

void PendingOutputs::Discard() noexcept {
    for (const Entry& e : entries_) {
        if (e.removal)
            continue;
        native::Delete(folder_ + e.temporaryName);
        ForgetTemporary(e.slot);
    }
    Clear();
}

void PendingOutputs::Commit() {
    if (entries_.empty())
        return;
    const FolderLock lock(folder_.empty() ? std::string(".") : folder_);
    Commit(lock);
}

void PendingOutputs::Commit(const FolderLock& held) {
    if (entries_.empty())
        return;
    try {
        // Every new file is on the disk before any name changes.
        if (flushAll_)
            flush_->Flush();
        RecoverInterruptedCommit(folder_ + entries_.front().finalName, held);
        // Every name must be able to take its file before any is touched: a folder under
        // one of the names would otherwise fail the commit half way.
        for (Entry& e : entries_) {
            const std::string final = folder_ + e.finalName;
            if (const int refusal = native::ReplaceRefusal(final))
                ThrowFileError(final, refusal);
            e.hadFile = IsThere(final);
        }
        // A name to clear that holds nothing takes no part in the commit.
        std::erase_if(entries_, [](const Entry& e) { return e.removal && !e.hadFile; });
        // A single output is renamed over its name, which the system does at once.
        if (entries_.size() > 1)
            WriteJournal();
    } catch (...) {
        Discard();
        throw;
    }
    const std::string journal = CommitJournalPath(folder_ + entries_.front().finalName);
    try {
        if (entries_.size() == 1) {
            Place(entries_.front());
        } else {
            for (Entry& e : entries_)
                Hide(e);
            for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
                Place(*e);
        }
    } catch (...) {
        // The earlier files go back under their names and the new ones are removed; an
        // earlier file that cannot be put back is named in the error instead.
        std::exception_ptr error = std::current_exception();
        try {
            RollBack();
            if (entries_.size() > 1)
                native::Delete(journal);
        } catch (...) {
            error = std::current_exception();
        }
        Discard();
        std::rethrow_exception(error);
    }
    // The new names reach the disk before the job says it is done. Should that fail, every
    // new file is in place all the same, and the next recovery removes what is left aside.
    try {
        SyncFolder(folder_);
    } catch (...) {
        for (const Entry& e : entries_)
            ForgetTemporary(e.slot);
        Clear();
        throw;
    }
    // Done: the earlier files go, then the journal. A kill from here on leaves what the next
    // recovery finishes, since the first output is in place.
    for (const Entry& e : entries_) {
        ForgetTemporary(e.slot);
        if (e.hidden)
            RemoveQuietly(CommitBackupPath(folder_ + e.finalName));
    }
    if (entries_.size() > 1)
        RemoveQuietly(journal);
    Clear();
}

void PendingOutputs::WriteJournal() {
    std::vector<JournalEntry> journal;
    journal.reserve(entries_.size());
    for (const Entry& e : entries_)
        journal.push_back({e.hadFile, e.removal, e.device, e.file, e.temporaryName, e.finalName});
    const std::string path = CommitJournalPath(folder_ + entries_.front().finalName);
    File file;
    if (!file.CreateNew(path))
        ThrowFileError(path, EEXIST);
    try {
        const std::string text = FormatJournal(journal);
        file.Write(text.data(), text.size());
        // The journal, whole and under its name, is on the disk before the first rename:
        // after a power cut the recovery finds what it needs to finish or undo the commit.
        if (SyncOutputs())
            file.SyncData();
        file.Close();
        SyncFolder(folder_);
    } catch (...) {
        file.CloseQuietly();
        native::Delete(path);
        throw;
    }
}

void PendingOutputs::Hide(Entry& e) {
    if (!e.hadFile)
        return;
    const std::string final = folder_ + e.finalName;
    const std::string backup = CommitBackupPath(final);
    native::CheckFault(FileOperation::Rename, backup, 0);
    native::Rename(final, backup);
    e.hidden = true;
}

void PendingOutputs::Place(Entry& e) {
    if (e.removal)
        return;
    const std::string final = folder_ + e.finalName;
    native::CheckFault(FileOperation::Rename, final, 0);
    native::Rename(folder_ + e.temporaryName, final);
    e.placed = true;
}

void PendingOutputs::RollBack() {
    std::exception_ptr lost;
    for (const Entry& e : entries_) {
        const std::string final = folder_ + e.finalName;
        const std::string backup = CommitBackupPath(final);
        try {
            if (e.placed && !e.hidden) // a name that had no file: the new one goes aside again
                native::Rename(final, folder_ + e.temporaryName);
            if (e.hidden)
                native::Rename(backup, final);
        } catch (const FileError& error) {
            if (!lost) {
                try {
                    ThrowNotPutBack(final, backup, error);
                } catch (...) {
                    lost = std::current_exception();
                }
            }
        }
    }
    if (lost)
        std::rethrow_exception(lost);
}

} // namespace trevo
