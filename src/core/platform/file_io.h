#pragma once
// Files as the engines use them: open, read, write, position, close, each failure raised
// as a FileError with the system's text and the path. Paths travel as text (UTF-8 inside
// the program, the file system's own bytes on POSIX systems) and become native paths only
// in the platform files (UTF-16 on Windows), never through a narrow fopen.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace trevo {

class FileError : public std::runtime_error {
  public:
    FileError(const std::string& path, const std::string& systemText);
    const std::string& Path() const { return path_; }
    const std::string& SystemText() const { return systemText_; }

  private:
    std::string path_;
    std::string systemText_;
};

// Raises a FileError for path with the system's text for an errno-style code.
[[noreturn]] void ThrowFileError(const std::string& path, int errorCode);

class File {
  public:
    enum class Mode {
        Read,      // read only, from the start
        Create,    // write only; created, or emptied when it exists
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
    bool IsOpen() const { return handle_ >= 0; }
    const std::string& Path() const { return path_; }

    // Reads up to count bytes; fewer only at the end of the file. 0 means the end.
    std::size_t Read(void* buffer, std::size_t count);
    // Writes all count bytes or raises a FileError (a short write is a full disk).
    void Write(const void* buffer, std::size_t count);
    void Seek(std::int64_t offset);
    std::int64_t Size() const;
    // Makes what was written reach the disk before the caller goes on (for a file that is
    // about to replace another one).
    void Sync();
    // Closes and reports a failure of the close itself (delayed write errors).
    void Close();
    // Closes without reporting; for clean-up after another error.
    void CloseQuietly() noexcept;

    int NativeHandle() const { return handle_; }

  private:
    int handle_ = -1;
    std::string path_;
    std::int64_t written_ = 0; // bytes written through this object, for the fault hook
};

// Copies up to count bytes from the current position of in to the current position of
// out, in blocks of at most buffer.size() bytes. After every block afterBlock(bytesDone)
// runs; when it answers false the copy stops. The copy also stops early when the input
// ends. Returns the number of bytes copied.
std::int64_t CopyBytes(File& in, File& out, std::int64_t count, std::vector<char>& buffer,
                       const std::function<bool(std::int64_t bytesDone)>& afterBlock);

// The size in bytes of the file at path, or -1 when there is no such file (a folder
// counts as no file).
std::int64_t FileSizeOf(const std::string& path);
// True when path names an existing folder.
bool IsDirectory(const std::string& path);
// True when path names an existing file that is not a folder.
bool FileExists(const std::string& path);
// True when both paths name the same existing file (same device and file number), also
// when the texts differ (links, "..", letter case on Windows).
bool SameFile(const std::string& a, const std::string& b);
// Renames within a folder, replacing an existing target.
void MoveFileReplacing(const std::string& from, const std::string& to);
// Deletes a file; answers whether it worked.
bool DeleteFileQuietly(const std::string& path);
// Gives the file open in to the permissions (and, where allowed, the owner) of the file at
// model, so that a file written anew to replace model looks like it; quietly does nothing
// where that cannot be done.
void CopyPermissions(const std::string& model, File& to);

// The size of a block that the engines move at once.
inline constexpr std::size_t kCopyBlockSize = 1024 * 1024;

// ---- Failing on purpose ---------------------------------------------------------------
// Tests make file operations fail as a failing disk would, without mounting anything: the
// hook is asked before each operation and answers an errno-style code to fail it with (for
// example ENOSPC or EROFS), or 0 to let it run. For a write, bytes is the number of bytes
// this File has written so far (so a test can fail a file after N bytes); for the others
// it is 0. While a hook is installed, copies go through read and write, never through the
// kernel's copy, so that every write passes the hook.
enum class FileOperation { Open, Read, Write, Close, Rename };
using FileFaultHook =
    std::function<int(FileOperation operation, const std::string& path, std::int64_t bytes)>;
void SetFileFaultHook(FileFaultHook hook);

} // namespace trevo
