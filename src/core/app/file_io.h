#pragma once
// Files as the engines use them: open, read, write, position, close, each failure raised
// as a FileError with the system's text and the path. Paths arrive as UTF-8 and become
// native paths here (UTF-16 on Windows), never through a narrow fopen.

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

// Builds a FileError from the last system error (errno, or GetLastError on Windows).
[[noreturn]] void ThrowLastError(const std::string& path);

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
    // Closes and reports a failure of the close itself (delayed write errors).
    void Close();
    // Closes without reporting; for clean-up after another error.
    void CloseQuietly() noexcept;

    int NativeHandle() const { return handle_; }

  private:
    int handle_ = -1;
    std::string path_;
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

// The size of a block that the engines move at once.
inline constexpr std::size_t kCopyBlockSize = 1024 * 1024;

} // namespace trevo
