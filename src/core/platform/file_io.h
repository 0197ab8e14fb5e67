#pragma once
// Files as the engines use them: open, read, write, position, close, each failure raised
// as a FileError with the system's text and the path. Paths travel as text (UTF-8 inside
// the program, the file system's own bytes on POSIX systems) and become native paths only
// in the platform files (UTF-16 on Windows), never through a narrow fopen.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace trevo {

class FileError : public std::runtime_error {
  public:
    // code: the errno value of the failure, or 0 when it has none.
    FileError(const std::string& path, const std::string& systemText, int code = 0);
    const std::string& Path() const { return path_; }
    const std::string& SystemText() const { return systemText_; }
    int Code() const { return code_; }
    // True when the failure lies in the file's name (too long, characters the file system
    // refuses, a folder under that name) rather than in the disk or the folder.
    bool IsNameError() const;
    // True when the path names something that is not a regular file (a FIFO, a device, a
    // socket), which no job reads.
    bool IsNotRegularFile() const;
    // True when the process or the system had no file descriptor left (EMFILE, ENFILE): the
    // failure says nothing about the file itself.
    bool IsDescriptorShortage() const;

  private:
    std::string path_;
    std::string systemText_;
    int code_ = 0;
};

// Raises a FileError for path with the system's text for an errno-style code.
[[noreturn]] void ThrowFileError(const std::string& path, int errorCode);
// Raises the FileError of a path that names no regular file (IsNotRegularFile).
[[noreturn]] void ThrowNotRegularFile(const std::string& path);

// What identifies a file's contents at one moment: which file it is, its size and the time
// of its last change. A file whose stamp is the same at two moments was (as far as the
// system records) not written in between.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds, on the system's own clock
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Permission bits (read, write and run for the owner, the group and everyone else) as a mask
// of those a new file may have at most; kAnyMode leaves them to the umask alone.
inline constexpr std::uint32_t kAnyMode = 0777;

class File {
  public:
    enum class Mode {
        // Read only, from the start. Only a regular file opens: a FIFO, a device or a socket
        // raises FileError (IsNotRegularFile) without waiting for a writer or reading it.
        Read,
        // Write only; created, or emptied when it is a regular file of this one name. A link
        // (symbolic, or another name of a file that has several), FIFO, device or socket under
        // the name is never opened or followed: a new file takes its place, with the
        // permissions of a regular file it replaces.
        Create,
        ReadWrite, // read and write, not emptied
    };

    File() = default;
    File(const std::string& path, Mode mode) { Open(path, mode); }
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    void Open(const std::string& path, Mode mode);
    // Creates a new file for reading and writing, with no permission bits outside modeLimit
    // (see ModeLimitOf) and none that the umask takes away; answers false, opening nothing,
    // when the name exists already (whatever it names). Raises FileError for any other failure.
    bool CreateNew(const std::string& path, std::uint32_t modeLimit = kAnyMode);
    bool IsOpen() const { return handle_ >= 0; }
    // The path the file's errors name (the opened path unless ReportAs changed it).
    const std::string& Path() const { return path_; }
    // Names another path in the errors of the open file: a file written under a temporary
    // name reports the name the user knows.
    void ReportAs(const std::string& path) { path_ = path; }

    // Reads up to count bytes; fewer only at the end of the file. 0 means the end.
    std::size_t Read(void* buffer, std::size_t count);
    // Reads up to count bytes from offset on; fewer only at the end of the file. Several
    // threads may read one open file this way at once; the position Read goes on from is
    // not kept.
    std::size_t ReadAt(void* buffer, std::size_t count, std::int64_t offset);
    // Writes all count bytes or raises a FileError (a short write is a full disk).
    void Write(const void* buffer, std::size_t count);
    void Seek(std::int64_t offset);
    std::int64_t Size() const;
    // The open file's stamp now.
    FileStamp Stamp() const;
    // Its stamp when it was opened for reading (taken with the open's own look at the file).
    const FileStamp& StampAtOpen() const { return stampAtOpen_; }
    // Makes what was written reach the disk before the caller goes on (for a file that is
    // about to replace another one).
    void Sync();
    // Makes the file's bytes (and what it takes to read them back: its size, its blocks)
    // reach the disk; a write the system could not carry out after it took it (a failing
    // disk) is reported here. Raises FileError.
    void SyncData();
    // Closes and reports a failure of the close itself (delayed write errors).
    void Close();
    // Closes without reporting; for clean-up after another error.
    void CloseQuietly() noexcept;

    int NativeHandle() const { return handle_; }
    // Gives up the open handle to the caller, who closes it; the object holds none after.
    int Release() noexcept;
    // Takes over an open handle (closing the one it had), naming path in its errors.
    void Adopt(int handle, const std::string& path);

  private:
    int handle_ = -1;
    std::string path_;
    FileStamp stampAtOpen_;
    std::int64_t written_ = 0; // bytes written through this object, for the fault hook
};

// Copies up to count bytes from the current position of in to the current position of
// out in blocks of at most buffer.size() bytes: copied by the kernel between the two files
// where it can, else read into buffer and written from there. After every block
// afterBlock(bytesDone) runs; when it answers false the copy stops. The copy also stops
// early when the input ends. Returns the number of bytes copied.
// With seeBytes, every block is shown to it before it is written (to hash what is copied
// in the same read); the bytes then always pass through buffer, never the kernel's copy.
using SeeBytes = std::function<void(const char* bytes, std::size_t count)>;
std::int64_t CopyBytes(File& in, File& out, std::int64_t count, std::vector<char>& buffer,
                       const std::function<bool(std::int64_t bytesDone)>& afterBlock,
                       const SeeBytes& seeBytes = {});

// CopyBytes from offset on in the input, by ReadAt, so that several threads may copy from one
// open file at once.
std::int64_t CopyBytesAt(File& in, std::int64_t offset, File& out, std::int64_t count,
                         std::vector<char>& buffer,
                         const std::function<bool(std::int64_t bytesDone)>& afterBlock);

// The size in bytes of the regular file at path, or -1 when there is none (a folder, a FIFO
// or a device counts as no file).
std::int64_t FileSizeOf(const std::string& path);
// True when path names an existing folder.
bool IsDirectory(const std::string& path);
// True when path names an existing regular file (through links).
bool FileExists(const std::string& path);
// True when path names something that is neither a regular file nor a folder (a FIFO, a
// device, a socket), through links.
bool IsSpecialFile(const std::string& path);
// True when anything at all has the name path: a file, a folder, a link (also one that
// leads nowhere), a FIFO.
bool PathExists(const std::string& path);
// The FileError's text for a path that names nothing (PathExists is false): the system's own
// reason when it gives one (a name too long for the system, a folder part that is a file),
// else that there is no such file.
std::string MissingPathMessage(const std::string& path);
// True when both paths name the same existing file (same device and file number), also
// when the texts differ (links, "..", letter case on Windows).
bool SameFile(const std::string& a, const std::string& b);
// Renames within a folder, replacing an existing target.
void MoveFileReplacing(const std::string& from, const std::string& to);
// Whether outputs reach the disk before they take their names, and their folders after (on
// unless turned off, for scratch work on a RAM disk where a power cut loses everything anyway).
void SetSyncOutputs(bool on);
bool SyncOutputs();
// Makes the names in folder (created, renamed or removed there) reach the disk. Raises
// FileError naming the folder.
void SyncFolder(const std::string& folder);

// One wait for the disk instead of one per file, for a job that writes many outputs to one
// file system: Flush makes everything written there so far reach the disk at once (the
// system writes all the files together and the job waits once), and reports a write that
// failed since this object was made, in any file of that file system. Where the system has
// no such call (Windows), Available() is false and each output is flushed on its own.
class FileSystemFlush {
  public:
    explicit FileSystemFlush(const std::string& folder);
    ~FileSystemFlush();
    FileSystemFlush(const FileSystemFlush&) = delete;
    FileSystemFlush& operator=(const FileSystemFlush&) = delete;
    bool Available() const { return handle_ >= 0; }
    // Raises FileError naming the folder.
    void Flush();

  private:
    std::string folder_;
    int handle_ = -1;
};

// Deletes a file; answers whether it worked.
bool DeleteFileQuietly(const std::string& path);
// The most open permission bits that a file holding bytes of the regular file at path (through
// links) or open in source may have, so that nobody reads them who could not read the source:
// everyone else's bits only when everyone may read the source, the group's only when its
// group and everyone may (the new file's group need not be the source's), the owner's always.
// The masks of several sources combine with &. kAnyMode where there is no regular file, or
// on a system without such bits (Windows).
std::uint32_t ModeLimitOf(const std::string& path);
std::uint32_t ModeLimitOf(const File& source);

// The absolute, normalised form of a path ("." and ".." and the links among its existing
// parts resolved), to compare names of files that may not exist yet; empty when it cannot
// be formed.
std::string NormalPath(const std::string& path);
// Whether two NormalPath texts name the same place (letter case ignored on Windows).
bool SameNormalPath(const std::string& a, const std::string& b);
// True when a and b name the same file: the same existing file (as SameFile), or, where
// either does not exist yet, the same absolute path once "." and ".." and the links among
// the existing folders are resolved (letter case ignored on Windows).
bool SamePath(const std::string& a, const std::string& b);

// The longest file name (one path component) the program writes, in bytes: the common limit
// of the file systems it meets (ext4, XFS, Btrfs; NTFS counts UTF-16 units, never more).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// A file name as this system can create it: on Windows the characters it refuses and the
// device names are replaced (see windows_file_names.h); elsewhere unchanged.
std::string NativeSafeFileName(std::string_view name);

// A text cut to at most maxBytes bytes without splitting a UTF-8 sequence.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);

// An output that appears under its final name only when it is complete. Where the file
// system allows it (Linux), it is written as a file without a name, so that a job killed
// before the end leaves nothing; elsewhere under a temporary name in its destination folder
// (".<name>.trevo-<owner>-XXXXXX", created exclusively, so it is never a file that existed,
// nor one that another job writes at the same time; see platform/temporaries.h). Commit gives
// it its final name, replacing a file of that name. Whatever does not reach Commit (an
// abort, a failure) is removed: a file that existed under the final name stays as it was.
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile() { Discard(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for finalPath (discarding one made before). Raises FileError
    // with the final path when the folder cannot take it. The new file gets the permission
    // bits the umask gives, within modeLimit (the ModeLimitOf mask of what it is made from).
    // A regular file that it replaces passes on its permission bits (within modeLimit) and,
    // where the process may set them, its owner and group, as emptying it would have kept
    // them; while the file is written it is no more open than that one.
    void Create(const std::string& finalPath, std::uint32_t modeLimit = kAnyMode);
    bool IsOpen() const { return file_.IsOpen(); }
    File& Stream() { return file_; }
    // Makes the bytes reach the disk (unless MarkFlushed said they have, or syncing is off),
    // closes the file, reporting a failed close, and gives it its final name, replacing a
    // file of that name; then, with FolderSync::Now, makes the name reach the disk too. On a
    // failure the temporary is removed and the error raised. A job runs on a thread of its
    // own, where the wait for the disk holds up nobody.
    enum class FolderSync { Now, Later };
    void Commit(FolderSync folder = FolderSync::Now);
    // The bytes written so far have reached the disk by other means (a FileSystemFlush
    // made after they were written): Commit does not flush the file again.
    void MarkFlushed() { flushed_ = true; }
    // The output is a script: whoever may read it may also run it (an execute bit beside
    // each read bit, so never more open than its limit), also once it has taken the bits of
    // a file it replaces.
    void MarkExecutable() noexcept;

    // Closes the file quietly and removes it; nothing happens when there is none.
    void Discard() noexcept;

  private:
    friend class PendingOutputs;
    // Gives a file without a name its temporary name, kept in the list of temporaries.
    void NameTemporary();
    // Gives a file without a name its final name and closes it; false, changing nothing,
    // when that name is taken. A failed close removes the name again and raises.
    bool LinkAsFinal();
    // Gives the file the permissions, owner and group of a regular file under the final name
    // (within the limit), before the file can be seen under any name.
    void KeepModeOfReplaced() noexcept;
    File file_;
    std::string finalPath_;
    std::string temporaryPath_; // empty while the file has no name
    bool unnamed_ = false;
    bool flushed_ = false;
    bool executable_ = false;
    int slot_ = -1; // in the list of named temporaries
    std::uint32_t modeLimit_ = kAnyMode;
};

// Creates a new, empty file beside finalPath under a temporary name of its own
// (".<name>.trevo-<owner>-XXXXXX", created exclusively, so it is never a file that existed,
// nor one that another job writes at the same time), opened in file, with no permission bits
// outside modeLimit; answers its path.
std::string CreateTemporaryFor(const std::string& finalPath, File& file,
                               std::uint32_t modeLimit = kAnyMode);

// The whole regular file at path. Raises FileError when it cannot be opened or read, and
// when it holds more than maxBytes (a settings file linked to a huge one must not fill the
// memory).
std::string ReadWholeFile(const std::string& path,
                          std::int64_t maxBytes = std::numeric_limits<std::int64_t>::max());
// The limit for files the program reads whole for itself (settings, catalogues, lists).
inline constexpr std::int64_t kMaxConfigFileBytes = 16 * 1024 * 1024;
// Writes bytes as the whole of the file at path through an OutputFile: the file appears only
// when complete, replacing one of that name. Raises FileError.
void WriteOutputFile(const std::string& path, std::string_view bytes);

// The size of a block that passes through the engines' buffers at once: writes from much
// larger buffers cost the system far more time per byte.
inline constexpr std::size_t kCopyBlockSize = 256 * 1024;

// ---- Failing on purpose ---------------------------------------------------------------
// Tests make file operations fail as a failing disk would, without mounting anything: the
// hook is asked before each operation and answers an errno-style code to fail it with (for
// example ENOSPC or EROFS), or 0 to let it run. For a write, bytes is the number of bytes
// this File has written so far (so a test can fail a file after N bytes); for the others
// it is 0. While a hook is installed, copies go through read and write, never through the
// kernel's copy, so that every write passes the hook.
// Sync is any wait for the disk (a file's, a folder's, a file system's).
enum class FileOperation { Open, Read, Write, Close, Rename, Remove, Sync };
using FileFaultHook =
    std::function<int(FileOperation operation, const std::string& path, std::int64_t bytes)>;
void SetFileFaultHook(FileFaultHook hook);

} // namespace trevo
