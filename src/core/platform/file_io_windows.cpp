// The file calls on Windows: paths become UTF-16 and go to the wide C runtime and Win32
// calls, never to a narrow fopen that would read them in the ANSI code page.
#include "platform/file_io_native.h"

#include "platform/platform_text.h"
#include "platform/win32_text.h"
#include "platform/windows_file_names.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

namespace trevo::native {
namespace {

using StatBuf = struct _stat64;

[[noreturn]] void ThrowErrno(const std::string& path) {
    ThrowFileError(path, errno);
}

// The C runtime's stat refuses a folder named with a trailing delimiter ("C:\data\"), which
// the rest of the program uses freely; the delimiters are dropped, except after a drive
// letter ("C:\" is the root, "C:" the drive's working folder). A file named with a trailing
// delimiter is no file, as on POSIX systems.
int StatPath(const std::string& path, StatBuf* st) {
    std::wstring native = ToPath(path).native();
    bool trimmed = false;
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

} // namespace

int Open(const std::string& path, File::Mode mode) {
    int flags = 0;
    switch (mode) {
    case File::Mode::Read:
        flags = _O_RDONLY;
        break;
    case File::Mode::Create:
        flags = _O_WRONLY | _O_CREAT | _O_TRUNC;
        break;
    case File::Mode::ReadWrite:
        flags = _O_RDWR;
        break;
    }
    const int handle =
        _wopen(ToPath(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (handle < 0)
        ThrowErrno(path);
    return handle;
}

int CreateNew(const std::string& path) {
    const int handle =
        _wopen(ToPath(path).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (handle < 0) {
        if (errno == EEXIST)
            return -1;
        ThrowErrno(path);
    }
    return handle;
}

std::size_t ReadSome(int handle, const std::string& path, void* buffer, std::size_t count) {
    const std::size_t chunk = std::min<std::size_t>(count, 1u << 30);
    const int got = _read(handle, buffer, static_cast<unsigned>(chunk));
    if (got < 0)
        ThrowErrno(path);
    return static_cast<std::size_t>(got);
}

std::size_t WriteSome(int handle, const std::string& path, const void* buffer, std::size_t count) {
    const std::size_t chunk = std::min<std::size_t>(count, 1u << 30);
    const int put = _write(handle, buffer, static_cast<unsigned>(chunk));
    if (put < 0)
        ThrowErrno(path);
    return static_cast<std::size_t>(put);
}

void Seek(int handle, const std::string& path, std::int64_t offset) {
    if (_lseeki64(handle, offset, SEEK_SET) < 0)
        ThrowErrno(path);
}

std::int64_t Size(int handle, const std::string& path) {
    StatBuf st{};
    if (_fstat64(handle, &st) != 0)
        ThrowErrno(path);
    return static_cast<std::int64_t>(st.st_size);
}

bool IsFolder(int handle) {
    StatBuf st{};
    return _fstat64(handle, &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR;
}

void Sync(int handle, const std::string& path) {
    if (_commit(handle) != 0)
        ThrowErrno(path);
}

void Close(int handle, const std::string& path) {
    if (_close(handle) != 0)
        ThrowErrno(path);
}

void CloseQuietly(int handle) noexcept {
    _close(handle);
}

std::int64_t KernelCopy(int, int, std::size_t) {
    return -1;
}

PathKind KindOf(const std::string& path, std::int64_t* size) {
    StatBuf st{};
    if (StatPath(path, &st) != 0)
        return PathKind::Missing;
    if ((st.st_mode & S_IFMT) == S_IFDIR)
        return PathKind::Folder;
    if (size)
        *size = static_cast<std::int64_t>(st.st_size);
    return PathKind::File;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(ToPath(a), ToPath(b), ec);
}

bool SamePathText(const std::string& a, const std::string& b) {
    const std::wstring wa = ToPath(a).native();
    const std::wstring wb = ToPath(b).native();
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

void Rename(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = ToPath(from).native();
    const std::wstring wideTo = ToPath(to).native();
    // A file being replaced at that moment by another rename, or held open for a moment by a
    // virus scanner or the indexer, refuses the replacement with access denied or a sharing
    // violation; that passes within a short time, so the rename is tried again for about a
    // second before it fails.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) ||
            KindOf(to, nullptr) == PathKind::Folder)
            break;
        Sleep(25);
    }
    if (error != ERROR_SUCCESS) {
        int code = 0;
        switch (error) {
        case ERROR_INVALID_NAME:
            code = EINVAL;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            code = ENAMETOOLONG;
            break;
        case ERROR_ACCESS_DENIED:
            // Windows gives this also when a folder holds the name; say so, as POSIX does.
            code = KindOf(to, nullptr) == PathKind::Folder ? EISDIR : EACCES;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            code = ENOSPC;
            break;
        default:
            break;
        }
        throw FileError(to, Win32ErrorText(error), code);
    }
}

bool Delete(const std::string& path) {
    return _wunlink(ToPath(path).c_str()) == 0;
}

void CopyPermissions(const std::string&, int) {
    // A new file takes the folder's inherited permissions, as the replaced one did.
}

} // namespace trevo::native

namespace trevo {

std::string NativeSafeFileName(std::string_view name) {
    return WindowsSafeFileName(name);
}

} // namespace trevo
