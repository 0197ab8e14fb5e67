/*
 * Mounts a tmpfs in the constructor and detaches it in the destructor, with mounted_ deciding
 * whether later calls touch the mount at all.
 */
#include "tmpfs_mount.h"

#include "platform/platform_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#ifdef __linux__
#include <sys/mount.h>
#endif

namespace trevo::test {

TmpfsMount::TmpfsMount(const std::string& folder, const std::string& options, bool readOnly)
    : folder_(folder) {
#ifdef __linux__
    // A failure to create the folder is not reported here; the mount then fails and fills error_.
    std::error_code ec;
    std::filesystem::create_directories(ToPath(folder), ec);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0,
                       options.empty() ? nullptr : options.c_str()) == 0;
    if (!mounted_)
        error_ = std::string("mounting a tmpfs is not permitted here: ") + std::strerror(errno);
#else
    (void)options;
    (void)readOnly;
    error_ = "tmpfs mounts are only used on Linux";
#endif
}

TmpfsMount::~TmpfsMount() {
#ifdef __linux__
    // MNT_DETACH takes the mount out of the tree even while files in it are open. The folder
    // itself stays.
    if (mounted_)
        ::umount2(folder_.c_str(), MNT_DETACH);
#endif
}

bool TmpfsMount::MakeReadOnly() {
#ifdef __linux__
    // Testing mounted_ first keeps the remount away from a folder this object did not mount.
    return mounted_ &&
           ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
#else
    return false;
#endif
}

} // namespace trevo::test
