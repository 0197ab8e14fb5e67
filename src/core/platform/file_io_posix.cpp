// The file calls on POSIX systems. Paths are the file system's own bytes, passed on as they
// are, so a name that is not valid UTF-8 still opens the file it names.
#include "platform/file_io_native.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace trevo::native {
namespace {

[[noreturn]] void ThrowErrno(const std::string& path) {
    ThrowFileError(path, errno);
}

} // namespace

int Open(const std::string& path, File::Mode mode) {
    int flags = 0;
    switch (mode) {
    case File::Mode::Read:
        flags = O_RDONLY;
        break;
    case File::Mode::Create:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case File::Mode::ReadWrite:
        flags = O_RDWR;
        break;
    }
    int handle;
    do {
        handle = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0)
        ThrowErrno(path);
    return handle;
}

int CreateNew(const std::string& path) {
    int handle;
    do {
        handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

bool IsFolder(int handle) {
    struct stat st {};
    return ::fstat(handle, &st) == 0 && S_ISDIR(st.st_mode);
}

void Sync(int handle, const std::string& path) {
    if (::fsync(handle) != 0)
        ThrowErrno(path);
}

void Close(int handle, const std::string& path) {
    // After EINTR the descriptor is gone on Linux; only a real failure is reported.
    if (::close(handle) != 0 && errno != EINTR)
        ThrowErrno(path);
}

void CloseQuietly(int handle) noexcept {
    ::close(handle);
}

std::int64_t KernelCopy(int in, int out, std::size_t want) {
#ifdef __linux__
    while (true) {
        const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
        if (moved >= 0)
            return moved;
        if (errno != EINTR)
            return -1;
    }
#else
    (void)in;
    (void)out;
    (void)want;
    return -1;
#endif
}

PathKind KindOf(const std::string& path, std::int64_t* size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return PathKind::Missing;
    if (S_ISDIR(st.st_mode))
        return PathKind::Folder;
    if (size)
        *size = static_cast<std::int64_t>(st.st_size);
    return PathKind::File;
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

void CopyPermissions(const std::string& model, int handle) {
    struct stat old {};
    if (::stat(model.c_str(), &old) != 0)
        return;
    if (::fchmod(handle, old.st_mode & 07777) != 0) {
        // The default permissions serve as well.
    }
    if (::fchown(handle, old.st_uid, old.st_gid) != 0) {
        // Only a privileged process may give the file away; nothing is lost.
    }
}

} // namespace trevo::native

namespace trevo {

std::string NativeSafeFileName(std::string_view name) {
    return std::string(name);
}

} // namespace trevo
