/*
 * Turns lists of test entries into the bytes of a joined set and writes them to disk. BuildLofSet
 * encodes the records into one string and gathers the contents in another; LofxBytes puts the two
 * together with the trailer, while WriteLofiSet stores them as two files. WriteSparseIndexSet
 * bypasses the encoder and only sets a file's length.
 */
#include "lof_fixtures.h"

#include "formats/lof_format.h"
#include "formats/md5.h"
#include "platform/platform_text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace trevo::test {

FixtureEntry Hashed(const std::string& name, const std::string& bytes) {
    return {name, bytes, Md5Of(bytes)};
}

FixtureEntry Unhashed(const std::string& name, const std::string& bytes) {
    return {name, bytes, std::string(kNoHash)};
}

std::string Md5Of(const std::string& bytes) {
    return Md5::HashTextOf(bytes);
}

LofSet BuildLofSet(const std::vector<FixtureEntry>& entries) {
    LofSet set;
    for (const FixtureEntry& e : entries) {
        TFileIndex entry;
        entry.Marker.fill('\0');
        // A marker shorter than 4 characters stays padded with zeros, a longer one is cut.
        std::copy_n(e.marker.begin(), std::min<std::size_t>(e.marker.size(), 4),
                    entry.Marker.begin());
        entry.FileSize = e.declaredSize.value_or(static_cast<std::int64_t>(e.bytes.size()));
        entry.Hash.fill('\0');
        std::copy_n(e.hash.begin(), std::min<std::size_t>(e.hash.size(), 32), entry.Hash.begin());
        entry.Name = e.name + '\0';
        // Counts the terminating zero too: "a.txt" is stored with length 6.
        entry.NameLength = static_cast<std::int64_t>(entry.Name.size());
        set.index += EncodeEntry(entry);
        if (e.marker == "FILE")
            set.data += e.bytes;
    }
    return set;
}

// The least significant byte comes first: 300 (0x12C) becomes 2C 01 and six zero bytes.
std::string TrailerBytes(std::int64_t indexLength) {
    std::string out(8, '\0');
    auto v = static_cast<std::uint64_t>(indexLength);
    for (char& c : out) {
        c = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
    return out;
}

std::string LofxBytes(const LofSet& set) {
    return set.data + set.index + TrailerBytes(static_cast<std::int64_t>(set.index.size()));
}

std::string WriteLofiSet(const TempDir& dir, const std::string& lofiName, const LofSet& set) {
    dir.Write(lofiName.substr(0, lofiName.size() - 1), set.data);
    return dir.Write(lofiName, set.index);
}

std::string WriteLofx(const TempDir& dir, const std::string& lofxName, const LofSet& set) {
    return dir.Write(lofxName, LofxBytes(set));
}

std::string WriteSparseIndexSet(const TempDir& dir, const std::string& name,
                                std::uintmax_t indexBytes) {
    const bool lofx = name.ends_with("x") || name.ends_with("X");
    const std::string path = dir.Write(name, "");
    // Growing the empty file gives it zero bytes without writing them; the trailer has to be
    // appended after this step to end up behind them.
    std::filesystem::resize_file(ToPath(path), indexBytes);
    if (lofx) {
        std::ofstream out(ToPath(path), std::ios::binary | std::ios::app);
        out << TrailerBytes(static_cast<std::int64_t>(indexBytes));
    } else {
        dir.Write(name.substr(0, name.size() - 1), "");
    }
    return path;
}

} // namespace trevo::test
