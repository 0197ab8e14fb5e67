#pragma once
// The system calls behind file_io: one implementation per platform (file_io_posix.cpp,
// file_io_windows.cpp). Each raises FileError with the system's own text on failure;
// file_io.cpp adds what all platforms share (the fault hook, whole writes, copies).

#include "platform/file_io.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace trevo::native {

// Raises the failure that the tests' fault hook asks for at this operation, if any.
void CheckFault(FileOperation operation, const std::string& path, std::int64_t bytes);

// Opens for Read (only a regular file: another kind raises ThrowNotRegularFile, a folder
// EISDIR) or ReadWrite. Create goes through OpenForRewrite. *stamp (when given) is set to
// the opened file's stamp, as Stamp would give it.
int Open(const std::string& path, File::Mode mode, FileStamp* stamp = nullptr);
// Opens the regular file at path for writing and empties it, or creates it when nothing has
// the name. Answers -1, opening nothing, when something else has the name (a link, a FIFO, a
// device, a socket) or the file has other names too (hard links, which would see it emptied):
// the caller then puts a new file in its place. A folder raises EISDIR.
int OpenForRewrite(const std::string& path);
// Creates path exclusively for reading and writing, with no permission bits outside
// modeLimit; -1 when the name exists already.
int CreateNew(const std::string& path, std::uint32_t modeLimit);
// One read: the bytes read, 0 at the end of the file.
std::size_t ReadSome(int handle, const std::string& path, void* buffer, std::size_t count);
// One read of the bytes from offset on, leaving alone the position that ReadSome reads from
// on POSIX systems (Windows moves it); safe beside other reads at offsets of the same handle.
// The bytes read, 0 at the end of the file.
std::size_t ReadSomeAt(int handle, const std::string& path, void* buffer, std::size_t count,
                       std::int64_t offset);
// One write: the bytes written (0 when the device took none).
std::size_t WriteSome(int handle, const std::string& path, const void* buffer, std::size_t count);
void Seek(int handle, const std::string& path, std::int64_t offset);
std::int64_t Size(int handle, const std::string& path);
FileStamp Stamp(int handle, const std::string& path);
bool IsFolder(int handle);
void Sync(int handle, const std::string& path);
// The file's bytes and what it takes to read them back, without its other metadata.
void SyncData(int handle, const std::string& path);
// The names in the folder at path.
void SyncFolder(const std::string& path);
// A handle for FlushFileSystem on the file system that holds folder, opened now so that
// write errors from now on are reported; -1 where the system cannot flush a whole file
// system (each file is then flushed on its own).
int OpenFileSystemFlush(const std::string& folder);
void CloseFileSystemFlush(int handle) noexcept;
void FlushFileSystem(int handle, const std::string& folder);
void Close(int handle, const std::string& path);
void CloseQuietly(int handle) noexcept;
// Lets the kernel move up to want bytes between two open files, from in's position or, with
// an offset, from there, leaving in's position alone. Answers the bytes moved, or -1 when the
// kernel does not copy between these files (the caller then reads and writes, which also
// reports a real error with its own text).
std::int64_t KernelCopy(int in, std::optional<std::int64_t> offset, int out, std::size_t want);
// Sets aside room on the disk for the next count bytes written at out's position, leaving
// its size alone, so that the writes fill blocks that exist instead of having each page
// allocated as it comes. False where nothing was set aside (no such call, a file system
// without it, too little room: the writes then take their blocks as usual and meet a full
// disk where they would have).
bool ReserveRoom(int out, std::int64_t count) noexcept;
// Gives back the room set aside past the end of out that the writes did not fill.
void ReleaseRoom(int out) noexcept;
// Asks the system to start writing out's changed bytes to the disk now, without waiting for
// it, so that a flush at the end finds little left to write; nothing where it cannot.
void StartWriteback(int out) noexcept;

// What a path leads to, through links. Other: a FIFO, a device, a socket.
enum class PathKind { Missing, File, Folder, Other };
PathKind KindOf(const std::string& path, std::int64_t* size = nullptr);
// What has the name itself, links not followed.
enum class EntryKind { Missing, File, Folder, Link, Other };
EntryKind KindOfEntry(const std::string& path);
// Which file has the name itself (links not followed): false when nothing has it.
bool IdentityOf(const std::string& path, std::uint64_t& device, std::uint64_t& file);
// Whether the open file belongs to this process's user or to the system's administrator
// (root; on Windows the Administrators group or the system), and has no second name (a hard
// link) that another user may have made. True on a volume that keeps no owners.
bool HasTrustedOwner(int handle);
// 0 when a rename may put another file under path (nothing there, or a file that can be
// replaced), else the errno-style reason it would fail (a folder: EISDIR; a read-only file
// on Windows: EACCES).
int ReplaceRefusal(const std::string& path);
// A new file in folder that has no name yet (Linux's O_TMPFILE): it vanishes if the process
// dies before LinkUnnamed names it, with no permission bits outside modeLimit. Answers -1,
// creating nothing, where the system or the file system cannot make one.
int CreateUnnamed(const std::string& folder, std::uint32_t modeLimit);
// Gives the unnamed file open in handle the name path; false when path is taken. Raises
// FileError for any other failure.
bool LinkUnnamed(int handle, const std::string& path);
// Removes the file at path; safe inside a signal handler.
void DeleteNow(const char* path) noexcept;

// This process's number, a process's start time (0 when it cannot be told), whether the
// process with that number and start time has ended (false when that cannot be told), and
// this host's name.
std::uint64_t ProcessId();
std::uint64_t ProcessStart(std::uint64_t pid);
bool ProcessEnded(std::uint64_t pid, std::uint64_t start);
std::string HostName();

// Takes the lock that keeps commits into folder one at a time among all processes; answers
// a handle for UnlockFolder, or -1 where the system offers no such lock for that folder.
std::intptr_t LockFolder(const std::string& folder);
void UnlockFolder(std::intptr_t handle) noexcept;
bool SameFile(const std::string& a, const std::string& b);
// Whether two absolute, normalised path texts name the same place (letter case ignored where
// the system ignores it).
bool SamePathText(const std::string& a, const std::string& b);
void Rename(const std::string& from, const std::string& to);
bool Delete(const std::string& path);
// The ModeLimitOf mask of the regular file at path (through links with followLinks, else of
// what has the name itself) or open in handle; kAnyMode where there is none.
std::uint32_t ModeLimit(const std::string& path, bool followLinks);
std::uint32_t ModeLimit(int handle);
// Gives the file open in handle the permission bits of the regular file at model (not through
// a link), within modeLimit, and its owner and group as far as the process may set them;
// where the group cannot be kept, the group may read only where everyone could. Does nothing
// when model is no regular file, and quietly less where the system refuses.
void KeepModeOf(const std::string& model, int handle, std::uint32_t modeLimit) noexcept;
// Lets whoever may read the file open in handle also run it (an execute bit beside each read
// bit), as a script; nothing more. Quietly nothing where the system refuses or has no such
// bits.
void AddExecuteBits(int handle) noexcept;

} // namespace trevo::native
