#pragma once
// A temporary folder for one test, removed with everything in it at the end, and small
// helpers to write and read whole files in it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace trevo::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder as UTF-8 text with a trailing delimiter.
    std::string Folder() const;
    // A path in the folder.
    std::string Path(const std::string& name) const;
    // Writes a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path path_;
};

// Makes folders under base, one in another, named so that base + the result + name comes to
// at least `length` characters (UTF-8 bytes; one component holds Greek letters); gives the
// deepest folder with a trailing delimiter. For paths past Windows' old 260-character limit.
std::string MakeDeepFolder(const std::string& base, const std::string& name, std::size_t length);

std::string ReadAll(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder);
// The temporaries of unfinished outputs (".<name>.trevo-XXXXXX") in a folder.
std::vector<std::string> TemporariesIn(const std::string& folder);
void WriteAll(const std::string& path, const std::string& bytes);
// Bytes that differ from position to position, so that a shifted copy shows.
std::string PatternBytes(std::size_t count, unsigned seed = 1);

} // namespace trevo::test
