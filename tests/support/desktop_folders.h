#pragma once
// The desktop's folders in a temporary folder for the life of the object: XDG_DATA_HOME and
// XDG_CONFIG_HOME below it, and system folders of its own, so that nothing installed on this
// machine (a packaged Trevo among it) answers for the test. XDG_CURRENT_DESKTOP names no
// known desktop, so that xdg-mime answers from the freedesktop files alone. Every variable
// set through the object gets its earlier value back at the end.

#include "temp_dir.h"

#include <map>
#include <optional>
#include <string>

namespace trevo::test {

class DesktopFolders {
  public:
    DesktopFolders();
    ~DesktopFolders();
    DesktopFolders(const DesktopFolders&) = delete;
    DesktopFolders& operator=(const DesktopFolders&) = delete;

    std::string DataHome() const { return dir.Path("data"); }
    std::string ConfigHome() const { return dir.Path("config"); }
    // Sets an environment variable, or unsets it with nothing, until the object ends.
    void Set(const std::string& name, const std::optional<std::string>& value);

    TempDir dir;

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace trevo::test
