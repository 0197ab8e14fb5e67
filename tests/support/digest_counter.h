#pragma once
// Counts what the jobs digest, for one test: every digester MakeDigester hands out while the
// object lives is the crypto library's own, wrapped so that the digesters made and the bytes
// fed to them are counted (on whatever thread feeds them).

#include "formats/digester.h"

#include <atomic>
#include <cstdint>

namespace trevo::test {

class DigestCounter {
  public:
    DigestCounter();
    ~DigestCounter();
    DigestCounter(const DigestCounter&) = delete;
    DigestCounter& operator=(const DigestCounter&) = delete;

    int Made() const { return made_.load(); }
    std::int64_t Bytes() const { return bytes_.load(); }

  private:
    std::atomic<int> made_{0};
    std::atomic<std::int64_t> bytes_{0};
};

} // namespace trevo::test
