#include "digest_counter.h"

#include "formats/md5.h"

#include <memory>

namespace trevo::test {
namespace {

class CountedDigester final : public Digester {
  public:
    explicit CountedDigester(std::atomic<std::int64_t>& bytes) : bytes_(bytes) {}
    void Update(const void* data, std::size_t length) override {
        bytes_ += static_cast<std::int64_t>(length);
        md5_.Update(data, length);
    }
    std::string FinalText() override { return md5_.FinalText(); }

  private:
    std::atomic<std::int64_t>& bytes_;
    Md5 md5_;
};

} // namespace

DigestCounter::DigestCounter() {
    SetDigesterFactory([this](DigestKind) -> std::unique_ptr<Digester> {
        ++made_;
        return std::make_unique<CountedDigester>(bytes_);
    });
}

DigestCounter::~DigestCounter() {
    SetDigesterFactory({});
}

} // namespace trevo::test
