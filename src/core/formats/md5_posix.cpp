// MD5 over OpenSSL's libcrypto (EVP), which carries assembly-tuned digests.
#include "formats/md5.h"

#include <stdexcept>
#include <string>

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace trevo {

namespace {

[[noreturn]] void Fail(const char* what) {
    std::string text = std::string(what) + " failed";
    if (const unsigned long code = ERR_get_error()) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += ": ";
        text += reason;
    }
    throw std::runtime_error(text);
}

// MD5 as the default provider implements it, fetched once for the process: EVP_md5() would
// look the implementation up again at every start of a digest. The system's OpenSSL
// configuration is not read: it costs a millisecond at the start, and a configuration that
// leaves out the default provider (FIPS) must not take the file checks away; MD5 here is a
// checksum of the user's files, not a security measure.
const EVP_MD* Md5Method() {
    static const EVP_MD* const method = [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
        return EVP_MD_fetch(nullptr, "MD5", nullptr);
    }();
    if (!method)
        Fail("EVP_MD_fetch(MD5)");
    return method;
}

} // namespace

struct Md5::State {
    EVP_MD_CTX* context = nullptr;

    State() {
        context = EVP_MD_CTX_new();
        if (!context)
            Fail("EVP_MD_CTX_new");
        Init();
    }
    ~State() { EVP_MD_CTX_free(context); }
    void Init() {
        if (EVP_DigestInit_ex2(context, Md5Method(), nullptr) != 1)
            Fail("EVP_DigestInit_ex(MD5)");
    }
};

Md5::Md5() : state_(std::make_unique<State>()) {}
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Update(const void* data, std::size_t length) {
    if (length > 0 && EVP_DigestUpdate(state_->context, data, length) != 1)
        Fail("EVP_DigestUpdate");
}

Md5::Digest Md5::Final() {
    Digest digest{};
    unsigned int written = 0;
    if (EVP_DigestFinal_ex(state_->context, digest.data(), &written) != 1 ||
        written != digest.size())
        Fail("EVP_DigestFinal_ex");
    state_->Init();
    return digest;
}

} // namespace trevo
