#pragma once
// Counts what the jobs digest, for one test: every digester MakeDigester hands out while the
// object lives is the crypto library's own, wrapped so that the digesters made, the bytes fed
// to them, the digests finished (in the order they finish, on whatever thread) and the
// digesters still in use are counted.

#include "formats/digester.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace trevo::test {

class DigestCounter {
  public:
    DigestCounter();
    ~DigestCounter();
    DigestCounter(const DigestCounter&) = delete;
    DigestCounter& operator=(const DigestCounter&) = delete;

    int Made() const { return counts_->made.load(); }
    std::int64_t Bytes() const { return counts_->bytes.load(); }
    // Digesters made and not yet destroyed.
    int Live() const { return counts_->live.load(); }
    // Each digest finished so far, in the order they were finished: its bytes and the
    // thread that finished it.
    struct Digest {
        std::int64_t bytes;
        std::thread::id thread;
    };
    std::vector<Digest> Finished() const;

    // Shared with the digesters, which may outlive the counter on a worker of a faulty job.
    struct Counts {
        std::atomic<int> made{0};
        std::atomic<int> live{0};
        std::atomic<std::int64_t> bytes{0};
        std::mutex lock;
        std::vector<Digest> finished;
    };

  private:
    std::shared_ptr<Counts> counts_ = std::make_shared<Counts>();
};

} // namespace trevo::test
