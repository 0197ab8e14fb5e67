/*
 * Drives the system's own tools (truncate, mkfs.ext4, mount, cp, e2fsck) to build an ext4 image,
 * and later to copy and repair it. Each constructor goes step by step and, at the first that
 * fails, notes the reason in error_ and returns with mounted_ still false. The destructors pass
 * that flag on, so that only what was mounted is unmounted. A power cut reads the image of a
 * mounted Ext4Mount, and ExpectKeptThroughPowerCut compares files before and after it.
 */
#include "ext4_mount.h"

#include "platform/file_io.h"
#include "run_command.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#ifdef __linux__
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace trevo::test {
namespace {

// Unmounts folder (when mounted) and removes the image behind it.
void UnmountAndRemove(const std::string& folder, const std::string& image, bool mounted) {
#ifdef __linux__
    // The loop device goes with the last unmount (mount sets it up to clear itself).
    if (mounted)
        ::umount2(folder.c_str(), 0);
    // Takes the error code form because destructors call this: a removal that fails must not
    // throw.
    std::error_code ec;
    std::filesystem::remove(image, ec);
#else
    (void)folder;
    (void)image;
    (void)mounted;
#endif
}

} // namespace

// The image's name is the folder's with ".ext4" added: "/tmp/disk" gives "/tmp/disk.ext4", beside
// the mount point. With a slash at its end the name would fall inside the folder.
Ext4Mount::Ext4Mount(const std::string& folder, int mebibytes)
    : folder_(folder), image_(folder + ".ext4") {
#ifdef __linux__
    if (::geteuid() != 0) {
        error_ = "mounting an ext4 image needs root";
        return;
    }
    if (!ProgramExists("mkfs.ext4") || !ProgramExists("mount")) {
        error_ = "mkfs.ext4 or mount is missing";
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // truncate sets the size without writing the data blocks; -F makes mkfs.ext4 accept a plain
    // file in place of a block device.
    if (RunCommand({"truncate", "-s", std::to_string(mebibytes) + "M", image_}).status != 0 ||
        RunCommand({"mkfs.ext4", "-q", "-F", image_}).status != 0) {
        error_ = "could not make an ext4 image";
        return;
    }
    mounted_ = RunCommand({"mount", "-o", "loop", image_, folder}).status == 0;
    if (!mounted_)
        error_ = "mounting an ext4 image on a loop device is not permitted here";
#else
    (void)mebibytes;
    error_ = "ext4 images are only used on Linux";
#endif
}

Ext4Mount::~Ext4Mount() {
    UnmountAndRemove(folder_, image_, mounted_);
}

std::int64_t Ext4Mount::FreeBytes() const {
#ifdef __linux__
    struct statvfs info {};
    if (!mounted_ || ::statvfs(folder_.c_str(), &info) != 0)
        return -1;
    // f_bfree counts blocks of f_frsize bytes and includes those reserved for root: 1000 free
    // blocks of 4096 bytes give 4096000.
    return static_cast<std::int64_t>(info.f_bfree) * static_cast<std::int64_t>(info.f_frsize);
#else
    return -1;
#endif
}

Ext4PowerCut::Ext4PowerCut(const Ext4Mount& disk, const std::string& folder)
    : folder_(folder), image_(folder + ".ext4") {
#ifdef __linux__
    if (!disk.Mounted()) {
        error_ = disk.Error();
        return;
    }
    if (!ProgramExists("e2fsck")) {
        error_ = "e2fsck is missing";
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Read at once through the loop device's backing file: what the file system has sent to
    // its disk, nothing of what it holds back in memory.
    if (RunCommand({"cp", "--sparse=always", disk.Image(), image_}).status != 0) {
        error_ = "could not copy the ext4 image";
        return;
    }
    // 0: clean, 1: errors corrected (a replayed journal counts as none).
    const int check = RunCommand({"e2fsck", "-f", "-y", image_}).status;
    // e2fsck adds its conditions up, so 5 (errors corrected, 1, and errors left, 4) is refused
    // like 4 alone.
    if (check != 0 && check != 1) {
        error_ = "e2fsck could not repair the copied image (status " + std::to_string(check) + ")";
        return;
    }
    mounted_ = RunCommand({"mount", "-o", "loop,ro", image_, folder}).status == 0;
    if (!mounted_)
        error_ = "mounting the copied ext4 image was refused";
#else
    (void)disk;
    error_ = "ext4 images are only used on Linux";
#endif
}

Ext4PowerCut::~Ext4PowerCut() {
    UnmountAndRemove(folder_, image_, mounted_);
}

void ExpectKeptThroughPowerCut(const Ext4Mount& disk, const std::string& folder,
                               const std::vector<std::string>& names,
                               const std::string& afterFolder) {
    std::vector<std::string> written;
    // Read before the image is copied, so this is what the running system shows, even where it has
    // not reached the disk yet.
    for (const std::string& name : names)
        written.push_back(ReadAll(folder + name));
    const Ext4PowerCut afterCut(disk, afterFolder);
    // The skip returns from this function only; the calling test goes on after the call.
    if (!afterCut.Mounted())
        GTEST_SKIP() << afterCut.Error();
    const std::string after = afterFolder + "/";
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        ASSERT_TRUE(FileExists(after + name)) << name << " is gone after the power cut";
        // Compares inside EXPECT_TRUE so that a mismatch prints the two sizes, not the whole
        // contents of both files.
        EXPECT_TRUE(ReadAll(after + name) == written[i])
            << name << " is not what was written (" << FileSizeOf(after + name) << " of "
            << written[i].size() << " bytes)";
    }
}

} // namespace trevo::test
