/*
 * Installs a digester factory whose products wrap Md5 and add to one shared Counts, which
 * DigestCounter reads back. The totals are atomics, while the list of finished digests goes
 * through the lock. The destructor puts an empty factory in place.
 */
#include "digest_counter.h"

#include "formats/md5.h"

#include <utility>

namespace trevo::test {
namespace {

class CountedDigester final : public Digester {
  public:
    explicit CountedDigester(std::shared_ptr<DigestCounter::Counts> counts)
        : counts_(std::move(counts)) {
        ++counts_->live;
    }
    ~CountedDigester() override { --counts_->live; }
    void Update(const void* data, std::size_t length) override {
        counts_->bytes += static_cast<std::int64_t>(length);
        fed_ += static_cast<std::int64_t>(length);
        md5_.Update(data, length);
    }
    std::string FinalText() override {
        {
            std::lock_guard guard(counts_->lock);
            counts_->finished.push_back({fed_, std::this_thread::get_id()});
        }
        // Starts the next digest from zero: 5 bytes, a finish, 3 bytes and a finish are listed as
        // 5 and 3, while the shared total reads 8.
        fed_ = 0;
        return md5_.FinalText();
    }

  private:
    std::shared_ptr<DigestCounter::Counts> counts_;
    std::int64_t fed_ = 0;
    Md5 md5_;
};

} // namespace

DigestCounter::DigestCounter() {
    // Captures the shared Counts, not this, so a digester can still count after the counter is
    // gone.
    SetDigesterFactory([counts = counts_](DigestKind) -> std::unique_ptr<Digester> {
        ++counts->made;
        return std::make_unique<CountedDigester>(counts);
    });
}

DigestCounter::~DigestCounter() {
    SetDigesterFactory({});
}

std::vector<DigestCounter::Digest> DigestCounter::Finished() const {
    std::lock_guard guard(counts_->lock);
    return counts_->finished;
}

} // namespace trevo::test
