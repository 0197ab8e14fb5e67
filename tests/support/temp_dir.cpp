/*
 * Gives a test its own folder and the file helpers that go with it. The constructor makes the
 * folder, Path and Write build on its name, and the destructor removes it, so paths handed out are
 * good only while the object lives. The free functions take UTF-8 paths and work on any folder.
 */
#include "temp_dir.h"

#include <algorithm>

#include "platform/platform_text.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace trevo::test {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the folder already exists, so a name in use leads to
    // another try and is never shared.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("trevo-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Folder() const {
    return IncludeTrailingDelimiter(PathToUtf8(path_));
}

std::string TempDir::Path(const std::string& name) const {
    return Folder() + name;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const std::string p = Path(name);
    WriteAll(p, bytes);
    return p;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(ToPath(folder)))
        names.push_back(PathToUtf8(entry.path().filename()));
    // directory_iterator gives names in no set order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> TemporariesIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : NamesIn(folder))
        if (name.find(".trevo-") != std::string::npos)
            found.push_back(name);
    return found;
}

std::string MakeDeepFolder(const std::string& base, const std::string& name, std::size_t length) {
    std::string folder = IncludeTrailingDelimiter(base);
    // Level 0 adds 65 bytes and a delimiter, level 1 adds 71 because its five Greek letters take
    // two bytes each. When base and name are long enough already, no folder is made.
    for (int level = 0; folder.size() + name.size() < length; ++level) {
        folder +=
            (level == 1 ? std::string("\u03B2\u03B1\u03B8\u03CD\u03C2 ") : std::string("deep ")) +
            std::string(60, static_cast<char>('a' + level % 26));
        folder += kPathDelimiter;
        std::filesystem::create_directories(ToPath(folder));
    }
    return folder;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(ToPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(ToPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string PatternBytes(std::size_t count, unsigned seed) {
    std::string out(count, '\0');
    // Unsigned arithmetic wraps, so a seed gives the same bytes on every run, and a shorter result
    // is the start of a longer one.
    std::uint32_t x = seed * 2654435761u + 1;
    for (auto& c : out) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        c = static_cast<char>(x >> 24);
    }
    return out;
}

} // namespace trevo::test
