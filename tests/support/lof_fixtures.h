#pragma once
// Hand-made joined sets for tests: entries given as (name, bytes, hash) become the bytes
// of a LOFi and its LOF, or of a LOFx, through the format layer's own entry encoder, and
// can be written into a temporary folder. A test may change the bytes before writing
// (cut the data short, damage the index) to show how readers cope.

#include "temp_dir.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trevo::test {

struct FixtureEntry {
    FixtureEntry(std::string name_, std::string bytes_, std::string hash_)
        : name(std::move(name_)), bytes(std::move(bytes_)), hash(std::move(hash_)) {}
    // A record with another marker, which readers drop (its bytes stay out of the data).
    FixtureEntry WithMarker(std::string m) const {
        FixtureEntry e = *this;
        e.marker = std::move(m);
        return e;
    }
    FixtureEntry WithDeclaredSize(std::int64_t size) const {
        FixtureEntry e = *this;
        e.declaredSize = size;
        return e;
    }

    std::string name;  // stored as given, plus the terminating zero
    std::string bytes; // the file's contents in the data area
    std::string hash;  // the stored hash text, exactly as given
    std::string marker = "FILE";
    // The stored FileSize when it should differ from bytes.size().
    std::optional<std::int64_t> declaredSize;
};

// An entry whose stored hash is the MD5 of its bytes.
FixtureEntry Hashed(const std::string& name, const std::string& bytes);
// An entry joined without hashing (32 "0" characters).
FixtureEntry Unhashed(const std::string& name, const std::string& bytes);
// The hash text of bytes in memory.
std::string Md5Of(const std::string& bytes);

struct LofSet {
    std::string index; // the LOFi's bytes
    std::string data;  // the LOF's bytes; entries with another marker add none
};

LofSet BuildLofSet(const std::vector<FixtureEntry>& entries);
// The 8-byte trailer holding the index length.
std::string TrailerBytes(std::int64_t indexLength);
// data + index + trailer.
std::string LofxBytes(const LofSet& set);

// Writes the LOFi under lofiName and its LOF (the name without its last character) into
// dir; returns the LOFi's path.
std::string WriteLofiSet(const TempDir& dir, const std::string& lofiName, const LofSet& set);
// Writes the set as one LOFx; returns its path.
std::string WriteLofx(const TempDir& dir, const std::string& lofxName, const LofSet& set);

// A set of no data whose index is indexBytes zero bytes that take no room on disk (a sparse
// file, as a cut copy or a broken disk can leave): a LOFi and an empty LOF, or a LOFx of that
// index and its trailer, after the name's extension. Reading it to its end takes many
// seconds for gigabytes; it holds no entry. Returns the path to give.
std::string WriteSparseIndexSet(const TempDir& dir, const std::string& name,
                                std::uintmax_t indexBytes);

} // namespace trevo::test
