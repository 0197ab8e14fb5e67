#pragma once
// A small ext4 file system on a loop device, mounted on a folder for the length of one test:
// the file system most Linux users write to, where a copy may set disk room aside ahead of
// its writes, and one that can be filled. Where an image cannot be made or mounted (not
// root, no loop devices, no mkfs.ext4, not Linux) Mounted() is false and Error() says why,
// for the test's skip message.

#include <cstdint>
#include <string>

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

  private:
    std::string folder_;
    std::string image_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace trevo::test
