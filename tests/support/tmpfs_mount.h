#pragma once
// A tmpfs mounted on a folder for the length of one test, so that a folder can be made
// truly read-only or full even for root, whom file permissions do not stop. Where mounting
// is not permitted (not root, a container without mount rights, not Linux) Mounted() is
// false and Error() says why, for the test's skip message.

#include <string>

namespace trevo::test {

class TmpfsMount {
  public:
    // Creates the folder when missing and mounts a tmpfs there; options such as "size=1m"
    // (empty for none); readOnly mounts it read-only from the start.
    explicit TmpfsMount(const std::string& folder, const std::string& options = {},
                        bool readOnly = false);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    // Makes the mounted folder read-only, with what was written into it so far.
    bool MakeReadOnly();

  private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace trevo::test
