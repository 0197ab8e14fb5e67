/*
 * Points the XDG variables into the temporary folder through Set, which remembers what each one
 * held before, and the destructor puts those values back.
 */
#include "desktop_folders.h"

#include <cstdlib>

namespace trevo::test {

DesktopFolders::DesktopFolders() {
    Set("XDG_DATA_HOME", DataHome());
    Set("XDG_CONFIG_HOME", ConfigHome());
    Set("XDG_DATA_DIRS", dir.Path("system-data"));
    Set("XDG_CONFIG_DIRS", dir.Path("system-config"));
    Set("XDG_CURRENT_DESKTOP", "X-Generic");
}

// An empty saved value means the variable did not exist before, so it is unset rather than set to
// an empty text.
DesktopFolders::~DesktopFolders() {
    for (const auto& [name, value] : saved_)
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
}

void DesktopFolders::Set(const std::string& name, const std::optional<std::string>& value) {
    // Only the first Set of a name saves, or a second one would record the test's own value as the
    // earlier one.
    if (!saved_.count(name)) {
        const char* earlier = std::getenv(name.c_str());
        saved_[name] = earlier ? std::optional<std::string>(earlier) : std::nullopt;
    }
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace trevo::test
