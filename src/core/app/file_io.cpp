/*
 * Wraps the system's file descriptors in an owning File class and adds copying, path tests,
 * renaming and deleting, for Windows and POSIX systems. Failures inside File leave errno set, and
 * ThrowLastError turns it into a FileError that names the path. File's Read and Write hide partial
 * transfers and interrupted calls, and CopyBytes builds on them, trying a kernel copy first on
 * Linux. The path tests report failure through their return values instead of throwing.
 */
#include "app/file_io.h"

#include "app/platform_text.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include "app/win32_text.h"

#include <filesystem>
#include <string_view>

#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace trevo {
namespace {

#ifdef _WIN32
using StatBuf = struct _stat64;

// The C runtime's stat refuses a folder named with a trailing delimiter ("C:\data\"), which
// the rest of the program uses freely; the delimiters are dropped, except after a drive
// letter ("C:\" is the root, "C:" the drive's working folder). A file named with a trailing
// delimiter is no file, as on POSIX systems.
int StatPath(const std::string& path, StatBuf* st) {
    std::wstring native = ToPath(path).native();
    bool trimmed = false;
    // The size test keeps a lone "\" as the root. "C:\data\" loses its last character, while "C:\"
    // stays whole because a colon stands before the delimiter.
    while (native.size() > 1 && (native.back() == L'\\' || native.back() == L'/') &&
           native[native.size() - 2] != L':') {
        native.pop_back();
        trimmed = true;
    }
    if (_wstat64(native.c_str(), st) != 0)
        return -1;
    if (trimmed && (st->st_mode & S_IFMT) != S_IFDIR) {
        errno = ENOTDIR;
        return -1;
    }
    return 0;
}
#else
using StatBuf = struct stat;
int StatPath(const std::string& path, StatBuf* st) {
    return ::stat(path.c_str(), st);
}
#endif

} // namespace

FileError::FileError(const std::string& path, const std::string& systemText)
    : std::runtime_error(path + ": " + systemText), path_(path), systemText_(systemText) {}

void ThrowLastError(const std::string& path) {
    // Saved first, since building the message may change errno. For the same reason, call this
    // function right after the failing call.
    const int code = errno;
    throw FileError(path, std::generic_category().message(code));
}

File::~File() {
    // A destructor must not throw, so an error on closing is lost here; a caller that needs to
    // know calls Close itself.
    CloseQuietly();
}

// The source is left with handle -1, so just one object closes the descriptor.
File::File(File&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    // Without this test, a self-assignment would close the very handle it is meant to keep.
    if (this != &other) {
        CloseQuietly();
        handle_ = std::exchange(other.handle_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void File::Open(const std::string& path, Mode mode) {
    // An object can be reused: the file it held is closed first, and errors of that close are
    // dropped.
    CloseQuietly();
    path_ = path;
    int flags = 0;
    switch (mode) {
    case Mode::Read:
        flags = O_RDONLY;
        break;
    case Mode::Create:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case Mode::ReadWrite:
        flags = O_RDWR;
        break;
    }
#ifdef _WIN32
    // Binary mode stops the C runtime from translating line ends, and _O_NOINHERIT keeps child
    // processes from getting the handle.
    handle_ = _wopen(ToPath(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
#else
    do {
        // O_CLOEXEC keeps the descriptor out of programs started later; the process's umask
        // reduces the 0666 permissions.
        handle_ = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (handle_ < 0 && errno == EINTR);
#endif
    if (handle_ < 0)
        ThrowLastError(path);
    // A folder opens for reading on POSIX systems; it is not a file to copy.
    StatBuf st{};
#ifdef _WIN32
    const int statResult = _fstat64(handle_, &st);
#else
    const int statResult = ::fstat(handle_, &st);
#endif
    if (statResult == 0 && (st.st_mode & S_IFMT) == S_IFDIR) {
        // Close before setting errno, as closing may overwrite it.
        CloseQuietly();
        errno = EISDIR;
        ThrowLastError(path);
    }
}

// Repeats until count bytes have arrived or the file ends, so a result below count means the end
// of the input, not a partial read.
std::size_t File::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
#ifdef _WIN32
        // _read takes an unsigned count but answers an int, so blocks of at most 1 GiB keep the
        // result in range.
        const std::size_t chunk = std::min<std::size_t>(count - done, 1u << 30);
        const int got = _read(handle_, out + done, static_cast<unsigned>(chunk));
#else
        const ssize_t got = ::read(handle_, out + done, count - done);
#endif
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError(path_);
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void File::Write(const void* buffer, std::size_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
#ifdef _WIN32
        const std::size_t chunk = std::min<std::size_t>(count - done, 1u << 30);
        const int put = _write(handle_, in + done, static_cast<unsigned>(chunk));
#else
        const ssize_t put = ::write(handle_, in + done, count - done);
#endif
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowLastError(path_);
        }
        // Zero bytes written without an error would repeat this loop forever; it is reported as a
        // full disk.
        if (put == 0) {
            errno = ENOSPC;
            ThrowLastError(path_);
        }
        done += static_cast<std::size_t>(put);
    }
}

void File::Seek(std::int64_t offset) {
#ifdef _WIN32
    const auto result = _lseeki64(handle_, offset, SEEK_SET);
#else
    const auto result = ::lseek(handle_, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (result < 0)
        ThrowLastError(path_);
}

std::int64_t File::Size() const {
    StatBuf st{};
#ifdef _WIN32
    const int result = _fstat64(handle_, &st);
#else
    const int result = ::fstat(handle_, &st);
#endif
    if (result != 0)
        ThrowLastError(path_);
    return static_cast<std::int64_t>(st.st_size);
}

void File::Close() {
    if (handle_ < 0)
        return;
#ifdef _WIN32
    const int result = _close(std::exchange(handle_, -1));
#else
    // The handle is given up before the result is looked at, so a failed close is not tried again
    // on a number that may by then belong to another file.
    const int result = ::close(std::exchange(handle_, -1));
#endif
    if (result != 0 && errno != EINTR)
        ThrowLastError(path_);
}

void File::CloseQuietly() noexcept {
    if (handle_ < 0)
        return;
#ifdef _WIN32
    _close(std::exchange(handle_, -1));
#else
    ::close(std::exchange(handle_, -1));
#endif
}

namespace {

#ifdef __linux__
// Lets the kernel move one block between two files without passing it through our
// buffer. Answers the bytes moved, or -1 when the kernel does not copy between these two
// files or fails: the caller then reads and writes, which also raises a real read or
// write error with its own text.
std::int64_t KernelCopy(File& in, File& out, std::size_t want) {
    while (true) {
        const ssize_t moved =
            ::copy_file_range(in.NativeHandle(), nullptr, out.NativeHandle(), nullptr, want, 0);
        if (moved >= 0)
            return moved;
        if (errno != EINTR)
            return -1;
    }
}
#endif

} // namespace

// Copies from the current positions of both files, in blocks of the buffer's size, and returns the
// bytes copied. The result is below count when the input ends early or afterBlock answers false; a
// block already written still counts. The buffer must not be empty: with size 0 nothing is copied.
std::int64_t CopyBytes(File& in, File& out, std::int64_t count, std::vector<char>& buffer,
                       const std::function<bool(std::int64_t bytesDone)>& afterBlock) {
    std::int64_t done = 0;
#ifdef __linux__
    bool kernelCopy = true;
#endif
    while (done < count) {
#ifdef __linux__
        if (kernelCopy) {
            const auto want =
                static_cast<std::size_t>(std::min<std::int64_t>(count - done, buffer.size()));
            const std::int64_t moved = KernelCopy(in, out, want);
            // Nothing moved: an error, or the end of the input, which some file systems
            // report early; a plain read tells which.
            if (moved <= 0) {
                // The kernel copy is given up for the rest of this call. Its null offsets made it
                // advance both files' own positions, so the plain loop goes on exactly where it
                // stopped.
                kernelCopy = false;
                continue;
            }
            done += moved;
            if (!afterBlock(done))
                break;
            continue;
        }
#endif
        const auto want =
            static_cast<std::size_t>(std::min<std::int64_t>(count - done, buffer.size()));
        const std::size_t got = in.Read(buffer.data(), want);
        if (got == 0)
            break;
        out.Write(buffer.data(), got);
        done += static_cast<std::int64_t>(got);
        if (!afterBlock(done))
            break;
        // Read falls short only at the end of the input, so another round would find nothing.
        if (got < want)
            break;
    }
    return done;
}

// -1 covers a missing path, a failed query and a folder alike, while 0 is a real empty file.
std::int64_t FileSizeOf(const std::string& path) {
    StatBuf st{};
    if (StatPath(path, &st) != 0 || (st.st_mode & S_IFMT) == S_IFDIR)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

bool IsDirectory(const std::string& path) {
    StatBuf st{};
    return StatPath(path, &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR;
}

// Anything that is not a folder counts, devices included. A path that cannot be queried counts as
// absent.
bool FileExists(const std::string& path) {
    StatBuf st{};
    return StatPath(path, &st) == 0 && (st.st_mode & S_IFMT) != S_IFDIR;
}

bool SameFile(const std::string& a, const std::string& b) {
#ifdef _WIN32
    std::error_code ec;
    return std::filesystem::equivalent(ToPath(a), ToPath(b), ec);
#else
    StatBuf sa{}, sb{};
    if (StatPath(a, &sa) != 0 || StatPath(b, &sb) != 0)
        return false;
    // Device and inode together identify a file, so two spellings of a path, a symbolic link and
    // its target, or two hard links all match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

void MoveFileReplacing(const std::string& from, const std::string& to) {
#ifdef _WIN32
    // No flag allows copying, so a move to another volume fails, as rename does between file
    // systems. Both branches name the target in the error.
    if (!MoveFileExW(ToPath(from).c_str(), ToPath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        throw FileError(to, Win32ErrorText(GetLastError()));
    }
#else
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowLastError(to);
#endif
}

// The result tells whether the file was removed; a file that was not there also gives false.
bool DeleteFileQuietly(const std::string& path) {
#ifdef _WIN32
    return _wunlink(ToPath(path).c_str()) == 0;
#else
    return ::unlink(path.c_str()) == 0;
#endif
}

} // namespace trevo
