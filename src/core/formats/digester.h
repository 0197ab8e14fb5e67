#pragma once
// The digests the program computes, behind one interface: feed bytes with Update, take the
// text with FinalText. Jobs get theirs from MakeDigester. A new algorithm (SHA-256 for the
// split's checksum list, say) is a DigestKind, a Digester subclass over the platform's crypto
// library, and a case in MakeDigester; the jobs that store it choose its kind.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace trevo {

enum class DigestKind { Md5 };

class Digester {
  public:
    virtual ~Digester() = default;
    virtual void Update(const void* data, std::size_t length) = 0;
    // The text of everything fed since construction or the last FinalText, in uppercase
    // hexadecimal digits; the digester then starts over with empty input.
    virtual std::string FinalText() = 0;
};

// Raises std::runtime_error when the crypto library refuses the algorithm (for example MD5
// in FIPS mode).
std::unique_ptr<Digester> MakeDigester(DigestKind kind);

// Makes the digesters MakeDigester hands out instead of the crypto library's, for tests that
// count the bytes a job digests or have the library refuse an algorithm; an empty function
// puts the library's back. Set only while no job runs.
using DigesterFactory = std::function<std::unique_ptr<Digester>(DigestKind kind)>;
void SetDigesterFactory(DigesterFactory factory);

// The digest a set's index stores for each file, and the split's checksum list holds.
inline constexpr DigestKind kStoredDigest = DigestKind::Md5;

} // namespace trevo
