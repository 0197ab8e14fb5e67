#pragma once
// The byte layout of joined sets: the index entry (52-byte header and the name), the
// LOFi (entries back to back), the LOF (the files' bytes back to back) and the LOFx (data,
// index, and an 8-byte trailer holding the index length). Integers are little-endian.

#include "platform/file_io.h"
#include "platform/output_commit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trevo {

// The hash text that stands for "joined without hashing".
inline constexpr std::string_view kNoHash = "00000000000000000000000000000000";
inline constexpr std::int64_t kEntryHeaderSize = 52;
inline constexpr std::int64_t kTrailerSize = 8;

struct TFileIndex {
    std::array<char, 4> Marker{'F', 'I', 'L', 'E'};
    std::int64_t FileSize = 0;
    std::array<char, 32> Hash{};
    std::int64_t NameLength = 0; // name bytes including the terminating zero
    std::string Name;            // the stored name bytes, terminator included

    // The marker up to its first zero byte.
    std::string MarkerText() const;
    // The hash field up to its first zero byte (at most 32 characters).
    std::string HashText() const;
    // The name up to its first zero byte.
    std::string NameText() const;
};

// An entry for the file at path: its last component as the name, the given size and
// hash text (kNoHash when the join runs without hashing).
TFileIndex MakeEntry(const std::string& path, std::int64_t fileSize, std::string_view hashText);

// The entry's bytes on disk: the 52-byte header with the fields as they are, then the name
// bytes as held (MakeEntry keeps NameLength equal to their count).
std::string EncodeEntry(const TFileIndex& entry);
void WriteEntry(File& out, const TFileIndex& entry);

enum class ContainerKind { None, Lofi, Lofx };

// Told by the extension alone (".lofi" / ".lofx" in any letter case).
ContainerKind KindOfPath(std::string_view path);
// The file that holds the data: a LOFi's path without its last character; a LOFx itself
// (any other path is returned unchanged).
std::string DataFileOf(std::string_view containerPath);

// Names of a join's outputs, from the LOF path (first joined file + ".lof").
std::string LofPathFor(std::string_view firstFile);
std::string LofiPathFor(std::string_view lofPath);
std::string LofxPathFor(std::string_view lofPath);

// A join of the set that setPath (a LOFi or a LOFx) names, killed while it named its files,
// may have left earlier files of the set hidden: the commit of a LOF and LOFi (whose first
// output is the LOFi) and that of a LOFx (which also takes the place of the pair of its name)
// are finished or undone, so that the set's names hold the earlier files or the new ones.
// Nothing for a path of another kind. Raises FileError as RecoverInterruptedCommit does. The
// form with a lock is for a commit that holds the folder's lock already.
void RecoverInterruptedJoin(const std::string& setPath);
void RecoverInterruptedJoin(const std::string& setPath, const FolderLock& held);

// The index area of an open container: [start, end). For a LOFi the whole file; for a
// LOFx the T bytes before the trailer. A LOFx shorter than its trailer, or whose trailer
// holds a negative length or one longer than the bytes before it, has no index to read: its
// area is empty and damaged (its data area then ends where the trailer begins). Raises
// FileError only when the file cannot be read.
struct IndexArea {
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool damaged = false;
};
IndexArea LocateIndex(File& container, ContainerKind kind);

// The longest stored name (its bytes, the terminating zero included) a reader takes: more
// than any file system allows a path to be (Windows' 32767 UTF-16 units are at most 98301
// bytes of UTF-8), so that a forged length in a large index never becomes a large
// allocation, a name list the window cannot show or a path no system can open.
inline constexpr std::int64_t kMaxStoredNameBytes = 128 * 1024;

// Asked before each block of an index is read from its file: true to go on, false to stop
// the reading there (an abort). A job's events are handled here too.
using KeepReading = std::function<bool()>;

// Reads the entries of the index area [area.start, area.end) of an open file, in order.
// Records whose marker is not "FILE" are dropped with their name bytes. A damaged record
// (a header cut short, a negative size, a size that would take the sizes so far past what a
// 64-bit count holds, a name length that is negative, runs past the area or exceeds
// kMaxStoredNameBytes) ends the reading; the entries before it are kept. A damaged area
// gives no entries. Never
// allocates more than the area holds; a file that ends before the area does ends it too.
// keepReading (when given) is asked before each block of the file is read; when it answers
// false the reading ends with the entries before the record in hand. *damaged (when given)
// tells whether damage ended the reading before the end of the area, *stopped whether
// keepReading did.
std::vector<TFileIndex> ReadIndex(File& in, IndexArea area, const KeepReading& keepReading = {},
                                  bool* damaged = nullptr, bool* stopped = nullptr);

// The same over bytes in memory (the index area alone), for tests and fuzzing.
std::vector<TFileIndex> ReadIndexBytes(std::string_view bytes, bool* damaged = nullptr);

} // namespace trevo
