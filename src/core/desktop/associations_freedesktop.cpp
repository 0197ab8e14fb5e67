// The associations on freedesktop systems, per user: a shared-mime-info package, a desktop
// entry, two icons and the default application, then the desktop's update tools. Files are
// written under a temporary name in their folder and renamed, so none is ever half-written.
#include "desktop/associations.h"

#include "desktop/freedesktop_entries.h"
#include "platform/platform_text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace trevo {
namespace {

// The user's own folder (or file's folder) that could not be written.
AssociationOutcome CannotWrite(const std::string& folder) {
    return {AssociationResult::CannotWrite, {}, folder};
}

AssociationOutcome Failed(const std::string& path, int error) {
    return {AssociationResult::Failed, path + ": " + std::strerror(error), {}};
}

// A base folder from the environment; the XDG Base Directory rules ignore an empty or
// relative value and fall back to the default below the home folder.
std::string BaseFolder(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        home = entry->pw_dir;
    }
    return IncludeTrailingDelimiter(home) + underHome;
}

struct Places {
    std::string dataHome;
    std::string configHome;
    std::string mimeFolder;    // dataHome/mime
    std::string packageFile;   // dataHome/mime/packages/trevo-lofix.xml
    std::string desktopFolder; // dataHome/applications
    std::string desktopFile;   // dataHome/applications/trevo.desktop
    std::string iconFiles[2];  // dataHome/icons/hicolor/scalable/mimetypes/<type>.svg
    std::string mimeAppsFile;  // configHome/mimeapps.list
};

Places FindPlaces() {
    Places p;
    p.dataHome = BaseFolder("XDG_DATA_HOME", ".local/share");
    p.configHome = BaseFolder("XDG_CONFIG_HOME", ".config");
    p.mimeFolder = p.dataHome + "/mime";
    p.packageFile = p.mimeFolder + "/packages/trevo-lofix.xml";
    p.desktopFolder = p.dataHome + "/applications";
    p.desktopFile = p.desktopFolder + "/" + kTrevoDesktopId;
    const std::string icons = p.dataHome + "/icons/hicolor/scalable/mimetypes/";
    p.iconFiles[0] = icons + "application-x-trevo-lofi.svg";
    p.iconFiles[1] = icons + "application-x-trevo-lofx.svg";
    p.mimeAppsFile = p.configHome + "/mimeapps.list";
    return p;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Creates the folder and its missing parents; false when that is refused.
bool MakeFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(ToPath(folder), ec);
    return !ec;
}

bool WriteAllTo(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Writes the file under a temporary name in its folder, then renames it over the target. A
// folder or temporary file that cannot be created is CannotWrite; a failure after that is
// Failed with the system's text, and the temporary file goes again.
std::optional<AssociationOutcome> WriteFileWhole(const std::string& path, const std::string& bytes,
                                                 mode_t mode = 0644) {
    const std::string folder = FolderOf(path);
    if (!MakeFolder(folder))
        return CannotWrite(folder);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return CannotWrite(folder);
    bool written = WriteAllTo(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        return Failed(path, error);
    }
    return std::nullopt;
}

// Removes the file when it is there; one that cannot be removed is CannotWrite. A missing
// file is not looked for by unlink, since a read-only folder refuses even that.
std::optional<AssociationOutcome> RemoveFile(const std::string& path, bool& removed) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (::unlink(path.c_str()) != 0)
        return CannotWrite(FolderOf(path));
    removed = true;
    return std::nullopt;
}

std::optional<std::string> ReadWholeFile(const std::string& path, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// The environment for the helper programs: ours, with the two base folders spelled out as
// the ones we used, so that the helpers and this program agree on where things are.
std::vector<std::string> HelperEnvironment(const Places& places) {
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        if (!text.starts_with("XDG_DATA_HOME=") && !text.starts_with("XDG_CONFIG_HOME="))
            env.emplace_back(text);
    }
    env.push_back("XDG_DATA_HOME=" + places.dataHome);
    env.push_back("XDG_CONFIG_HOME=" + places.configHome);
    return env;
}

// Runs a helper program found on PATH and waits for it. A program that is not installed is
// skipped: the association works without it, only less completely.
std::optional<AssociationOutcome> RunHelper(const std::vector<std::string>& arguments,
                                            const Places& places) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = HelperEnvironment(places);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (spawned == ENOENT)
        return std::nullopt;
    if (spawned != 0)
        return Failed(arguments[0], spawned);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return Failed(arguments[0], errno);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return std::nullopt;
    const std::string how = WIFEXITED(status)
                                ? "ended with exit status " + std::to_string(WEXITSTATUS(status))
                                : "ended by signal " + std::to_string(WTERMSIG(status));
    return AssociationOutcome{AssociationResult::Failed, arguments[0] + " " + how, {}};
}

class FreedesktopAssociations : public AssociationBackend {
  public:
    explicit FreedesktopAssociations(ProgramLocation program) : program_(std::move(program)) {}

    AssociationOutcome Register() override {
        const Places places = FindPlaces();
        // The icons are read first: a program folder without them stops before anything is
        // written.
        std::string icons[2];
        const char* iconNames[2] = {"lofi.svg", "lofx.svg"};
        for (int i = 0; i < 2; ++i) {
            const std::string source = program_.folder + iconNames[i];
            int error = 0;
            auto bytes = ReadWholeFile(source, error);
            if (!bytes)
                return Failed(source, error);
            icons[i] = std::move(*bytes);
        }
        const std::pair<std::string, std::string> files[] = {
            {places.packageFile, TrevoMimePackage()},
            {places.desktopFile, TrevoDesktopEntry(program_.path)},
            {places.iconFiles[0], icons[0]},
            {places.iconFiles[1], icons[1]},
        };
        for (const auto& [path, bytes] : files)
            if (auto stop = WriteFileWhole(path, bytes))
                return *stop;

        // xdg-mime rewrites mimeapps.list in its folder, but does not say when that fails;
        // the folder is checked here so that a read-only one is told as such.
        if (!MakeFolder(places.configHome) || ::access(places.configHome.c_str(), W_OK) != 0)
            return CannotWrite(places.configHome);
        const std::vector<std::vector<std::string>> helpers = {
            {"xdg-mime", "default", kTrevoDesktopId, kLofiMimeType, kLofxMimeType},
            {"update-mime-database", places.mimeFolder},
            {"update-desktop-database", places.desktopFolder},
        };
        for (const auto& helper : helpers)
            if (auto stop = RunHelper(helper, places))
                return *stop;
        return {};
    }

    AssociationOutcome Unregister() override {
        const Places places = FindPlaces();
        // Everything is tried, so that one file that stays does not keep the others; the
        // first failure is the outcome.
        std::optional<AssociationOutcome> first;
        bool mimeChanged = false, desktopChanged = false, iconsChanged = false;
        const auto keep = [&first](std::optional<AssociationOutcome> outcome) {
            if (outcome && !first)
                first = std::move(outcome);
        };
        keep(RemoveFile(places.packageFile, mimeChanged));
        keep(RemoveFile(places.desktopFile, desktopChanged));
        keep(RemoveFile(places.iconFiles[0], iconsChanged));
        keep(RemoveFile(places.iconFiles[1], iconsChanged));
        keep(RemoveDefaults(places));

        // The update tools run again only where something was taken away, so that
        // unregistering what was never registered changes nothing at all.
        if (mimeChanged)
            keep(RunHelper({"update-mime-database", places.mimeFolder}, places));
        if (desktopChanged)
            keep(RunHelper({"update-desktop-database", places.desktopFolder}, places));
        return first ? *first : AssociationOutcome{};
    }

  private:
    // Takes our two defaults out of mimeapps.list; the rest of the file stays as it is. A
    // linked file is edited where it lives, so that the link stays a link.
    static std::optional<AssociationOutcome> RemoveDefaults(const Places& places) {
        std::error_code ec;
        const std::filesystem::path target =
            std::filesystem::canonical(ToPath(places.mimeAppsFile), ec);
        if (ec)
            return std::nullopt; // no file, nothing of ours in it
        const std::string path = PathToUtf8(target);
        int error = 0;
        const auto text = ReadWholeFile(path, error);
        if (!text)
            return CannotWrite(FolderOf(path));
        const MimeAppsEdit edit =
            RemoveDefaultApplication(*text, {kLofiMimeType, kLofxMimeType}, kTrevoDesktopId);
        if (!edit.changed)
            return std::nullopt;
        if (edit.nothingLeft) {
            bool removed = false;
            return RemoveFile(path, removed);
        }
        struct stat st {};
        const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
        return WriteFileWhole(path, edit.text, mode);
    }

    ProgramLocation program_;
};

} // namespace

ProgramLocation RunningProgram() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const std::string path = PathToUtf8(self);
    return {path, ExtractFilePath(path)};
}

std::unique_ptr<AssociationBackend> MakeSystemAssociations(const ProgramLocation& program) {
    return std::make_unique<FreedesktopAssociations>(program);
}

} // namespace trevo
