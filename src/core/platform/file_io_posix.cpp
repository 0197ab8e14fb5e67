// The file calls on POSIX systems. Paths are the file system's own bytes, passed on as they
// are, so a name that is not valid UTF-8 still opens the file it names.
#include "platform/file_io_native.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace trevo::native {
namespace {

FileStamp StampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.file = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return stamp;
}

[[noreturn]] void ThrowErrno(const std::string& path) {
    ThrowFileError(path, errno);
}

} // namespace

int Open(const std::string& path, File::Mode mode, FileStamp* stamp) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever; with it, the open
    // returns at once and the kind check below refuses what is no regular file.
    int flags = mode == File::Mode::Read ? O_RDONLY | O_NONBLOCK : O_RDWR;
    int handle;
    do {
        handle = ::open(path.c_str(), flags | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        // A socket does not open at all; say what it is rather than "no such device".
        const int error = errno;
        if (KindOf(path) == PathKind::Other)
            ThrowNotRegularFile(path);
        ThrowFileError(path, error);
    }
    struct stat st {};
    if (::fstat(handle, &st) != 0) {
        const int error = errno;
        ::close(handle);
        ThrowFileError(path, error);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(handle);
        ThrowFileError(path, EISDIR);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(handle);
        ThrowNotRegularFile(path);
    }
    if (stamp)
        *stamp = StampOf(st);
    // Reads of a regular file never wait, so O_NONBLOCK changes nothing from here on.
    return handle;
}

int OpenForRewrite(const std::string& path) {
    struct stat before {};
    if (::lstat(path.c_str(), &before) != 0) {
        if (errno != ENOENT)
            ThrowErrno(path);
        int handle;
        do {
            handle =
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (handle < 0 && errno == EINTR);
        if (handle >= 0)
            return handle;
        if (errno == EEXIST)
            return -1; // something came under the name meanwhile: replaced, not opened
        ThrowErrno(path);
    }
    if (S_ISDIR(before.st_mode))
        ThrowFileError(path, EISDIR);
    // A file that has other names too (hard links) would be emptied under all of them.
    if (!S_ISREG(before.st_mode) || before.st_nlink > 1)
        return -1;
    // O_NOFOLLOW and O_NONBLOCK: if the name has become a link or a FIFO since the look
    // above, the open neither follows it nor waits.
    int handle;
    do {
        handle = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        if (errno == ELOOP || errno == ENXIO || errno == ENOENT)
            return -1;
        ThrowErrno(path);
    }
    struct stat now {};
    if (::fstat(handle, &now) != 0 || !S_ISREG(now.st_mode) || now.st_nlink > 1 ||
        now.st_dev != before.st_dev || now.st_ino != before.st_ino) {
        ::close(handle);
        return -1;
    }
    if (::ftruncate(handle, 0) != 0) {
        const int error = errno;
        ::close(handle);
        ThrowFileError(path, error);
    }
    return handle;
}

int CreateNew(const std::string& path, std::uint32_t modeLimit) {
    int handle;
    do {
        handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666 & modeLimit);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) {
        if (errno == EEXIST)
            return -1;
        ThrowErrno(path);
    }
    return handle;
}

std::size_t ReadSome(int handle, const std::string& path, void* buffer, std::size_t count) {
    while (true) {
        const ssize_t got = ::read(handle, buffer, count);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            ThrowErrno(path);
    }
}

std::size_t ReadSomeAt(int handle, const std::string& path, void* buffer, std::size_t count,
                       std::int64_t offset) {
    while (true) {
        const ssize_t got = ::pread(handle, buffer, count, static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            ThrowErrno(path);
    }
}

std::size_t WriteSome(int handle, const std::string& path, const void* buffer, std::size_t count) {
    while (true) {
        const ssize_t put = ::write(handle, buffer, count);
        if (put >= 0)
            return static_cast<std::size_t>(put);
        if (errno != EINTR)
            ThrowErrno(path);
    }
}

void Seek(int handle, const std::string& path, std::int64_t offset) {
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0)
        ThrowErrno(path);
}

std::int64_t Size(int handle, const std::string& path) {
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        ThrowErrno(path);
    return static_cast<std::int64_t>(st.st_size);
}

FileStamp Stamp(int handle, const std::string& path) {
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        ThrowErrno(path);
    return StampOf(st);
}

bool IsFolder(int handle) {
    struct stat st {};
    return ::fstat(handle, &st) == 0 && S_ISDIR(st.st_mode);
}

void Sync(int handle, const std::string& path) {
    if (::fsync(handle) != 0)
        ThrowErrno(path);
}

namespace {
// A file system that cannot flush at all answers EINVAL (or ENOTSUP): there is nothing to
// wait for there.
bool FlushUnsupported(int error) {
    return error == EINVAL || error == ENOTSUP;
}

// The folder at path opened for a flush or a lock; -1 (errno set) when it cannot be.
int OpenFolder(const std::string& path) {
    int handle;
    do {
        handle = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    return handle;
}
} // namespace

void SyncData(int handle, const std::string& path) {
    while (::fdatasync(handle) != 0) {
        if (errno == EINTR)
            continue;
        if (FlushUnsupported(errno))
            return;
        ThrowErrno(path);
    }
}

void SyncFolder(const std::string& path) {
    const int handle = OpenFolder(path);
    if (handle < 0)
        ThrowErrno(path);
    int error = 0;
    while (::fsync(handle) != 0) {
        // Some file systems flush no folders (they keep names safe otherwise).
        if (errno != EINTR) {
            if (!FlushUnsupported(errno))
                error = errno;
            break;
        }
    }
    ::close(handle);
    if (error != 0)
        ThrowFileError(path, error);
}

int OpenFileSystemFlush(const std::string& folder) {
#ifdef __linux__
    return OpenFolder(folder);
#else
    (void)folder;
    return -1;
#endif
}

void CloseFileSystemFlush(int handle) noexcept {
    if (handle >= 0)
        ::close(handle);
}

void FlushFileSystem(int handle, const std::string& folder) {
#ifdef __linux__
    // syncfs writes every file of the file system and waits once; since Linux 5.8 it also
    // reports a write that failed since the handle was opened.
    while (::syncfs(handle) != 0) {
        if (errno == EINTR)
            continue;
        if (FlushUnsupported(errno))
            return;
        ThrowErrno(folder);
    }
#else
    (void)handle;
    ThrowFileError(folder, ENOTSUP);
#endif
}

void Close(int handle, const std::string& path) {
    // After EINTR the descriptor is gone on Linux; only a real failure is reported.
    if (::close(handle) != 0 && errno != EINTR)
        ThrowErrno(path);
}

void CloseQuietly(int handle) noexcept {
    ::close(handle);
}

std::int64_t KernelCopy(int in, std::optional<std::int64_t> offset, int out, std::size_t want) {
#ifdef __linux__
    off_t from = offset ? static_cast<off_t>(*offset) : 0;
    while (true) {
        const ssize_t moved =
            ::copy_file_range(in, offset ? &from : nullptr, out, nullptr, want, 0);
        if (moved >= 0)
            return moved;
        if (errno != EINTR)
            return -1;
    }
#else
    (void)in;
    (void)offset;
    (void)out;
    (void)want;
    return -1;
#endif
}

bool ReserveRoom(int out, std::int64_t count) noexcept {
#ifdef __linux__
    // Only where it costs next to nothing: ext4 and XFS mark the blocks as taken (a few
    // milliseconds for gigabytes), and writes into them then cost a fifth less. tmpfs clears
    // every page at once (seconds per gigabyte, in one call that no abort can cut short).
    struct statfs system {};
    if (::fstatfs(out, &system) != 0 ||
        (system.f_type != EXT4_SUPER_MAGIC && system.f_type != XFS_SUPER_MAGIC))
        return false;
    const off_t at = ::lseek(out, 0, SEEK_CUR);
    if (at < 0)
        return false;
    if (::fallocate(out, FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(count)) != 0) {
        // A disk too full for all of it may keep a part: that goes back at once.
        ReleaseRoom(out);
        return false;
    }
    return true;
#else
    (void)out;
    (void)count;
    return false;
#endif
}

void ReleaseRoom(int out) noexcept {
#ifdef __linux__
    // Cutting a file at its own size frees the blocks past its end (ext4 and XFS keep room
    // set aside there otherwise, and punching a hole past the end does nothing on ext4).
    struct stat st {};
    if (::fstat(out, &st) == 0 && ::ftruncate(out, st.st_size) != 0) {
    }
#else
    (void)out;
#endif
}

void StartWriteback(int out) noexcept {
#ifdef __linux__
    // Only starts the writes of pages not being written yet; waits for none of them.
    if (::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) {
        // A file system without it writes the pages later, at the flush.
    }
#else
    (void)out;
#endif
}

PathKind KindOf(const std::string& path, std::int64_t* size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return PathKind::Missing;
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    if (!S_ISREG(st.st_mode))
        return PathKind::Other;
    if (size)
        *size = static_cast<std::int64_t>(st.st_size);
    return PathKind::File;
}

EntryKind KindOfEntry(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return EntryKind::Missing;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(st.st_mode))
        return EntryKind::Link;
    return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

bool IdentityOf(const std::string& path, std::uint64_t& device, std::uint64_t& file) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    device = static_cast<std::uint64_t>(st.st_dev);
    file = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool HasTrustedOwner(int handle) {
    struct stat st {};
    if (::fstat(handle, &st) != 0)
        return false;
    return st.st_nlink == 1 && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

int ReplaceRefusal(const std::string& path) {
    return KindOfEntry(path) == EntryKind::Folder ? EISDIR : 0;
}

int CreateUnnamed(const std::string& folder, std::uint32_t modeLimit) {
#ifdef O_TMPFILE
    int handle;
    do {
        handle = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                        0666 & modeLimit);
    } while (handle < 0 && errno == EINTR);
    // Any failure (no O_TMPFILE on this file system, a folder that cannot take files) leaves
    // the named temporary to try, which reports the folder's own reason.
    return handle;
#else
    (void)folder;
    (void)modeLimit;
    return -1;
#endif
}

bool LinkUnnamed(int handle, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    ThrowErrno(path);
}

void DeleteNow(const char* path) noexcept {
    ::unlink(path);
}

std::uint64_t ProcessId() {
    return static_cast<std::uint64_t>(::getpid());
}

namespace {

// A process's start in clock ticks since the boot (field 22 of /proc/<pid>/stat); 0 when
// there is no such process or /proc does not tell. ended says whether there is none.
std::uint64_t ReadProcessStart(std::uint64_t pid, bool* ended) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle < 0) {
        if (ended)
            *ended = errno == ENOENT && ::access("/proc/self/stat", R_OK) == 0;
        return 0;
    }
    char text[1024];
    const ssize_t got = ::read(handle, text, sizeof text - 1);
    ::close(handle);
    if (got <= 0)
        return 0;
    text[got] = '\0';
    // The command name (field 2) may hold spaces and parentheses: count from its end.
    const char* at = std::strrchr(text, ')');
    if (at == nullptr)
        return 0;
    int field = 2;
    for (; *at != '\0' && field < 22; ++at)
        if (*at == ' ')
            ++field;
    return std::strtoull(at, nullptr, 10);
}

} // namespace

std::uint64_t ProcessStart(std::uint64_t pid) {
    return ReadProcessStart(pid, nullptr);
}

bool ProcessEnded(std::uint64_t pid, std::uint64_t start) {
    if (start == 0)
        return false;
    bool ended = false;
    const std::uint64_t now = ReadProcessStart(pid, &ended);
    // A process of that number that started at another time is another process.
    return ended || (now != 0 && now != start);
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::intptr_t LockFolder(const std::string& folder) {
    const int handle = OpenFolder(folder);
    if (handle < 0)
        return -1;
    // flock() locks the open folder for every process (and every other open of it in this
    // one), and the lock goes with the process if it is killed.
    while (::flock(handle, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(handle);
            return -1;
        }
    }
    return handle;
}

void UnlockFolder(std::intptr_t handle) noexcept {
    if (handle >= 0)
        ::close(static_cast<int>(handle)); // closing lets go of the lock
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool SamePathText(const std::string& a, const std::string& b) {
    return a == b;
}

void Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowErrno(to);
}

bool Delete(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

namespace {

// See ModeLimitOf: a new file's group is the process's (or its folder's), which need not be
// the source's, so the group may read the new file only where everyone may read the source.
std::uint32_t ReadersMask(mode_t mode) {
    std::uint32_t mask = 0700;
    if ((mode & S_IROTH) != 0) {
        mask |= 0007;
        if ((mode & S_IRGRP) != 0)
            mask |= 0070;
    }
    return mask;
}

} // namespace

std::uint32_t ModeLimit(const std::string& path, bool followLinks) {
    struct stat st {};
    const int looked = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return looked == 0 && S_ISREG(st.st_mode) ? ReadersMask(st.st_mode) : kAnyMode;
}

std::uint32_t ModeLimit(int handle) {
    struct stat st {};
    return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) ? ReadersMask(st.st_mode) : kAnyMode;
}

void KeepModeOf(const std::string& model, int handle, std::uint32_t modeLimit) noexcept {
    struct stat old {};
    if (::lstat(model.c_str(), &old) != 0 || !S_ISREG(old.st_mode))
        return;
    // Owner and group first, since a change of owner clears bits that the chmod then sets.
    // Only a privileged process may give the file away; any process may give it a group it
    // belongs to.
    if (::fchown(handle, old.st_uid, old.st_gid) != 0 &&
        ::fchown(handle, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The process's own group stays; see below.
    }
    // Permission bits only: a set-user-ID bit is not handed to bytes it never had.
    auto mode = static_cast<mode_t>(old.st_mode & 0777 & modeLimit);
    // The earlier group's bits would open the file to the process's group instead, which
    // could read the earlier file only as everyone could.
    struct stat now {};
    if (::fstat(handle, &now) != 0 || now.st_gid != old.st_gid)
        mode &= static_cast<mode_t>(ReadersMask(old.st_mode));
    if (::fchmod(handle, mode) != 0) {
        // The bits it was created with stay: the umask's, within the limit.
    }
}

void AddExecuteBits(int handle) noexcept {
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const auto mode = static_cast<mode_t>(st.st_mode & 07777);
    if (::fchmod(handle, mode | ((mode & 0444) >> 2)) != 0) {
        // It stays a file to run with sh.
    }
}

} // namespace trevo::native

namespace trevo {

std::string NativeSafeFileName(std::string_view name) {
    return std::string(name);
}

} // namespace trevo
