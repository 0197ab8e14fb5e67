// MD5 over OpenSSL's libcrypto, which carries assembly-tuned digests. Its plain MD5 functions
// are used rather than EVP: EVP sets up the provider framework first, which costs every start
// of the program about a millisecond, and looks the method up again for each digest (each
// small file of a join), while these functions run the same assembly without either. OpenSSL 3
// marks them as deprecated; they stay in the 3.x series.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "formats/md5.h"

#include <openssl/md5.h>

namespace trevo {

struct Md5::State {
    MD5_CTX context{};

    State() { MD5_Init(&context); }
};

Md5::Md5() : state_(std::make_unique<State>()) {}
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Update(const void* data, std::size_t length) {
    if (length > 0)
        MD5_Update(&state_->context, data, length);
}

Md5::Digest Md5::Final() {
    Digest digest{};
    MD5_Final(digest.data(), &state_->context);
    MD5_Init(&state_->context);
    return digest;
}

} // namespace trevo
