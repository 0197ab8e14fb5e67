// The file calls on Windows: paths become UTF-16 and go to the wide C runtime and Win32
// calls, never to a narrow fopen that would read them in the ANSI code page.
#include "platform/file_io_native.h"

#include "platform/platform_text.h"
#include "platform/win32_text.h"
#include "platform/windows_file_names.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <aclapi.h>

namespace trevo::native {
namespace {

using StatBuf = struct _stat64;

[[noreturn]] void ThrowErrno(const std::string& path) {
    ThrowFileError(path, errno);
}

// The C library's number for the errors that callers tell apart; 0 for the rest, whose text
// says what happened.
int ErrnoOfWin32(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_INVALID_NAME:
        return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return 0;
    }
}

// A full path from this many UTF-16 units on goes to the system in its extended-length form
// ("\\?\C:\..."). Below it every call takes a path as it is: 260 units is the limit for a
// file, 248 for a folder that is created, where the system's long-path policy is off.
constexpr std::size_t kLongPathUnits = 248;

bool IsExtendedLength(const std::wstring& path) {
    return path.starts_with(L"\\\\?\\");
}

// The path as the system's wide calls take it: UTF-16, and in the extended-length form when
// its full path is long.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide = ToPath(path).native();
    const bool full = wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/');
    const bool share = wide.starts_with(L"\\\\") || wide.starts_with(L"//");
    // A relative path is as long as the working folder makes it.
    if ((full || share) && wide.size() < kLongPathUnits)
        return wide;
    if (IsExtendedLength(wide))
        return wide;
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return wide;
    std::wstring absolute(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), needed, absolute.data(), nullptr);
    if (length == 0 || length >= needed)
        return wide;
    absolute.resize(length);
    return absolute.size() < kLongPathUnits ? wide : ExtendedLengthPath(absolute);
}

// The C runtime's stat refuses a folder named with a trailing delimiter ("C:\data\"), which
// the rest of the program uses freely; the delimiters are dropped, except after a drive
// letter ("C:\" is the root, "C:" the drive's working folder). A file named with a trailing
// delimiter is no file, as on POSIX systems.
int StatPath(const std::string& path, StatBuf* st) {
    std::wstring native = SystemPath(path);
    bool trimmed = false;
    while (native.size() > 1 && (native.back() == L'\\' || native.back() == L'/') &&
           native[native.size() - 2] != L':') {
        native.pop_back();
        trimmed = true;
    }
    if (IsExtendedLength(native)) {
        // The C runtime's stat reads the "?" of that form as a wildcard and finds nothing.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
            const int code = ErrnoOfWin32(GetLastError());
            errno = code != 0 ? code : ENOENT;
            return -1;
        }
        *st = {};
        st->st_mode = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? _S_IFDIR : _S_IFREG;
        st->st_size = static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) |
                                                data.nFileSizeLow);
    } else if (_wstat64(native.c_str(), st) != 0) {
        return -1;
    }
    if (trimmed && (st->st_mode & S_IFMT) != S_IFDIR) {
        errno = ENOTDIR;
        return -1;
    }
    return 0;
}

} // namespace

namespace {

// A handle on a file of the disk, rather than a console, a pipe or a device such as NUL.
bool IsDiskFile(int handle) {
    const auto native = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    return native != INVALID_HANDLE_VALUE && GetFileType(native) == FILE_TYPE_DISK;
}

// True when the open file has other names too (hard links), or when that cannot be told:
// emptying it would empty it under every name.
bool HasOtherNames(int handle) {
    const auto native = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    BY_HANDLE_FILE_INFORMATION info{};
    return native == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(native, &info) ||
           info.nNumberOfLinks > 1;
}

} // namespace

int Open(const std::string& path, File::Mode mode, FileStamp* stamp) {
    const int flags = mode == File::Mode::Read ? _O_RDONLY : _O_RDWR;
    const int handle =
        _wopen(SystemPath(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (handle < 0)
        ThrowErrno(path);
    if (!IsDiskFile(handle)) {
        _close(handle);
        ThrowNotRegularFile(path);
    }
    if (stamp) {
        try {
            *stamp = Stamp(handle, path);
        } catch (...) {
            _close(handle);
            throw;
        }
    }
    return handle;
}

int OpenForRewrite(const std::string& path) {
    switch (KindOfEntry(path)) {
    case EntryKind::Folder:
        ThrowFileError(path, EISDIR);
    case EntryKind::Link:
    case EntryKind::Other:
        return -1;
    case EntryKind::Missing:
    case EntryKind::File:
        break;
    }
    // Emptied only once it is known to be a file of the disk with this one name.
    const int handle =
        _wopen(SystemPath(path).c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (handle < 0)
        ThrowErrno(path);
    if (!IsDiskFile(handle) || HasOtherNames(handle)) {
        _close(handle);
        return -1;
    }
    if (_chsize(handle, 0) != 0) {
        const int error = errno;
        _close(handle);
        ThrowFileError(path, error);
    }
    return handle;
}

// A new file, shared for deleting: a forced end of the program removes its temporaries while
// another thread still writes one, which a handle of the C runtime (shared for reading and
// writing only) would refuse with a sharing violation, leaving the file behind.
int CreateNew(const std::string& path, std::uint32_t) {
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return -1;
        // The C library's text where there is one, as the other file calls give.
        if (const int code = ErrnoOfWin32(error); code != 0)
            ThrowFileError(path, code);
        throw FileError(path, Win32ErrorText(error));
    }
    const int handle = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDWR | _O_BINARY);
    if (handle < 0) {
        CloseHandle(file);
        DeleteFileW(SystemPath(path).c_str());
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

std::size_t ReadSomeAt(int handle, const std::string& path, void* buffer, std::size_t count,
                       std::int64_t offset) {
    // The C runtime reads only from a handle's position: a position and the read that
    // follows it are one step for all threads.
    static std::mutex positioned;
    std::lock_guard lock(positioned);
    if (_lseeki64(handle, offset, SEEK_SET) < 0)
        ThrowErrno(path);
    return ReadSome(handle, path, buffer, count);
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

FileStamp Stamp(int handle, const std::string& path) {
    BY_HANDLE_FILE_INFORMATION info{};
    const auto native = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    if (native == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(native, &info))
        throw FileError(path, Win32ErrorText(GetLastError()));
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    // 100-nanosecond steps.
    stamp.modified =
        static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                  info.ftLastWriteTime.dwLowDateTime) *
        100;
    return stamp;
}

bool IsFolder(int handle) {
    StatBuf st{};
    return _fstat64(handle, &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR;
}

void Sync(int handle, const std::string& path) {
    if (_commit(handle) != 0)
        ThrowErrno(path);
}

void SyncData(int handle, const std::string& path) {
    Sync(handle, path);
}

void SyncFolder(const std::string&) {
    // NTFS keeps its names in its own journal, and renames are made with
    // MOVEFILE_WRITE_THROUGH: a name has reached the disk when the rename returns.
}

void StartWriteback(int) noexcept {
    // Windows writes a file's pages out on its own schedule; the flush at the end waits.
}

int OpenFileSystemFlush(const std::string&) {
    return -1; // flushing a whole volume needs administrator rights
}

void CloseFileSystemFlush(int) noexcept {}

void FlushFileSystem(int, const std::string& folder) {
    ThrowFileError(folder, ENOTSUP);
}

void Close(int handle, const std::string& path) {
    if (_close(handle) != 0)
        ThrowErrno(path);
}

void CloseQuietly(int handle) noexcept {
    _close(handle);
}

std::int64_t KernelCopy(int, std::optional<std::int64_t>, int, std::size_t) {
    return -1;
}

bool ReserveRoom(int, std::int64_t) noexcept {
    return false; // NTFS allocates large runs by itself
}

void ReleaseRoom(int) noexcept {}

PathKind KindOf(const std::string& path, std::int64_t* size) {
    StatBuf st{};
    if (StatPath(path, &st) != 0)
        return PathKind::Missing;
    if ((st.st_mode & S_IFMT) == S_IFDIR)
        return PathKind::Folder;
    if ((st.st_mode & S_IFMT) != S_IFREG)
        return PathKind::Other;
    if (size)
        *size = static_cast<std::int64_t>(st.st_size);
    return PathKind::File;
}

EntryKind KindOfEntry(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return EntryKind::Missing;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    return EntryKind::File;
}

bool IdentityOf(const std::string& path, std::uint64_t& device, std::uint64_t& file) {
    // No access asked for: only the file's information is read, and a link is not followed.
    HANDLE handle = CreateFileW(
        SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!ok)
        return false;
    device = info.dwVolumeSerialNumber;
    file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

bool HasTrustedOwner(int handle) {
    if (HasOtherNames(handle))
        return false;
    const auto native = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(native, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return true; // a volume that keeps no owners (FAT)
    bool trusted = owner == nullptr || IsWellKnownSid(owner, WinBuiltinAdministratorsSid) ||
                   IsWellKnownSid(owner, WinLocalSystemSid);
    HANDLE token = nullptr;
    if (!trusted && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::vector<unsigned char> user(size);
        if (size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size))
            trusted = EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid) != 0;
        CloseHandle(token);
    }
    LocalFree(descriptor);
    return trusted;
}

int ReplaceRefusal(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EISDIR;
    // A read-only file refuses to be replaced or removed.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return EACCES;
    return 0;
}

int CreateUnnamed(const std::string&, std::uint32_t) {
    return -1; // Windows has no file without a name
}

bool LinkUnnamed(int, const std::string& path) {
    ThrowFileError(path, EINVAL);
}

void DeleteNow(const char* path) noexcept {
    try {
        _wunlink(SystemPath(path).c_str());
    } catch (...) {
    }
}

std::uint64_t ProcessId() {
    return GetCurrentProcessId();
}

namespace {

// A process's creation time in 100-nanosecond steps, 0 when it cannot be told; ended says
// whether there is no such process (any more).
std::uint64_t CreationTime(std::uint64_t pid, bool* ended) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        if (ended)
            *ended = GetLastError() == ERROR_INVALID_PARAMETER;
        return 0;
    }
    FILETIME created{}, exited{}, kernel{}, user{};
    DWORD code = 0;
    std::uint64_t time = 0;
    if (GetProcessTimes(process, &created, &exited, &kernel, &user))
        time = (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
    if (ended && GetExitCodeProcess(process, &code) && code != STILL_ACTIVE)
        *ended = true;
    CloseHandle(process);
    return time;
}

} // namespace

std::uint64_t ProcessStart(std::uint64_t pid) {
    return CreationTime(pid, nullptr);
}

bool ProcessEnded(std::uint64_t pid, std::uint64_t start) {
    if (start == 0)
        return false;
    bool ended = false;
    const std::uint64_t now = CreationTime(pid, &ended);
    return ended || (now != 0 && now != start);
}

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size))
        return {};
    return PathToUtf8(std::filesystem::path(std::wstring(name, size)));
}

namespace {

// FNV-1a over the folder's name in upper case: one name per folder for the lock.
std::wstring FolderLockName(const std::string& folder) {
    std::wstring wide = ToPath(NormalPath(folder).empty() ? folder : NormalPath(folder)).native();
    CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    std::uint64_t hash = 1469598103934665603ull;
    for (const wchar_t c : wide) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 1099511628211ull;
    }
    wchar_t name[64];
    swprintf(name, 64, L"Local\\trevo-commit-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

} // namespace

std::intptr_t LockFolder(const std::string& folder) {
    // Windows locks no folder; a named mutex per folder serves every Trevo of the session,
    // and a holder that was killed leaves it abandoned, which still hands it on.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, FolderLockName(folder).c_str());
    if (mutex == nullptr)
        return -1;
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return -1;
    }
    return reinterpret_cast<std::intptr_t>(mutex);
}

void UnlockFolder(std::intptr_t handle) noexcept {
    if (handle == -1)
        return;
    const auto mutex = reinterpret_cast<HANDLE>(handle);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

namespace {

// The volume and file number of what path names (links followed); false when it cannot be
// opened.
bool FollowedIdentity(const std::string& path, std::uint64_t& device, std::uint64_t& file) {
    HANDLE handle = CreateFileW(SystemPath(path).c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    device = info.dwVolumeSerialNumber;
    file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return ok;
}

} // namespace

bool SameFile(const std::string& a, const std::string& b) {
    std::uint64_t deviceA = 0, fileA = 0, deviceB = 0, fileB = 0;
    return FollowedIdentity(a, deviceA, fileA) && FollowedIdentity(b, deviceB, fileB) &&
           deviceA == deviceB && fileA == fileB;
}

bool SamePathText(const std::string& a, const std::string& b) {
    const std::wstring wa = ToPath(a).native();
    const std::wstring wb = ToPath(b).native();
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

void Rename(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = SystemPath(from);
    const std::wstring wideTo = SystemPath(to);
    // A file being replaced at that moment by another rename, or held open for a moment by a
    // virus scanner or the indexer, refuses the replacement with access denied or a sharing
    // violation; that passes within a short time, so the rename is tried again for about a
    // second before it fails.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                        MOVEFILE_REPLACE_EXISTING | (SyncOutputs() ? MOVEFILE_WRITE_THROUGH : 0))) {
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
        int code = ErrnoOfWin32(error);
        // Windows denies access also when a folder holds the name; say so, as POSIX does.
        if (code == EACCES && KindOf(to, nullptr) == PathKind::Folder)
            code = EISDIR;
        throw FileError(to, Win32ErrorText(error), code);
    }
}

bool Delete(const std::string& path) {
    return _wunlink(SystemPath(path).c_str()) == 0;
}

// A new file takes the folder's inherited permissions, as the replaced one did; the file's
// own access lists are not copied.
std::uint32_t ModeLimit(const std::string&, bool) {
    return kAnyMode;
}

std::uint32_t ModeLimit(int) {
    return kAnyMode;
}

void KeepModeOf(const std::string&, int, std::uint32_t) noexcept {}

// A batch file runs by its name's extension; there are no bits to set.
void AddExecuteBits(int) noexcept {}

} // namespace trevo::native

namespace trevo {

std::string NativeSafeFileName(std::string_view name) {
    return WindowsSafeFileName(name);
}

} // namespace trevo
