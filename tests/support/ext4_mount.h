#pragma once
// A small ext4 file system on a loop device, mounted on a folder for the length of one test:
// the file system most Linux users write to, where a copy may set disk room aside ahead of
// its writes, and one that can be filled. Where an image cannot be made or mounted (not
// root, no loop devices, no mkfs.ext4, not Linux) Mounted() is false and Error() says why,
// for the test's skip message.

#include <cstdint>
#include <string>
#include <vector>

namespace trevo::test {

class Ext4Mount {
  public:
    // Makes an image of mebibytes beside folder and mounts it on folder (created when
    // missing).
    Ext4Mount(const std::string& folder, int mebibytes);
    ~Ext4Mount();
    Ext4Mount(const Ext4Mount&) = delete;
    Ext4Mount& operator=(const Ext4Mount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    // The bytes still free for files; -1 when that cannot be told.
    std::int64_t FreeBytes() const;
    // The image file the loop device writes to.
    const std::string& Image() const { return image_; }

  private:
    std::string folder_;
    std::string image_;
    bool mounted_ = false;
    std::string error_;
};

// What the disk of an Ext4Mount holds at one moment, as a power cut would leave it: the image
// is copied as it stands (what the file system has written to its disk so far, not what it
// still keeps in memory), its journal replayed by e2fsck as the next boot would, and the
// copy mounted read-only on folder. Mounted() is false, with Error() saying why, where that
// cannot be done.
class Ext4PowerCut {
  public:
    Ext4PowerCut(const Ext4Mount& disk, const std::string& folder);
    ~Ext4PowerCut();
    Ext4PowerCut(const Ext4PowerCut&) = delete;
    Ext4PowerCut& operator=(const Ext4PowerCut&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }

  private:
    std::string folder_;
    std::string image_;
    bool mounted_ = false;
    std::string error_;
};

// Reads the files below folder (which ends with "/") with these names as the running system
// shows them, cuts the disk's power (Ext4PowerCut, mounted on afterFolder), and expects each
// to hold the same bytes after; skips the test where the copy cannot be mounted.
void ExpectKeptThroughPowerCut(const Ext4Mount& disk, const std::string& folder,
                               const std::vector<std::string>& names,
                               const std::string& afterFolder);

} // namespace trevo::test
