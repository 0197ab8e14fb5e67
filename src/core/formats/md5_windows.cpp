// MD5 over Windows' own crypto library, CNG (BCrypt).
#include "formats/md5.h"

#include <cstdio>
#include <stdexcept>

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

namespace trevo {

namespace {

[[noreturn]] void Fail(const char* what, NTSTATUS status) {
    char text[96];
    std::snprintf(text, sizeof text, "%s failed (NTSTATUS 0x%08lX)", what,
                  static_cast<unsigned long>(status));
    throw std::runtime_error(text);
}

} // namespace

// One algorithm provider per object and one reusable hash on it; a new hash object is made
// after each Final.
struct Md5::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    State() {
        NTSTATUS status = BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0);
        if (!BCRYPT_SUCCESS(status))
            Fail("BCryptOpenAlgorithmProvider(MD5)", status);
        NewHash();
    }
    ~State() {
        if (hash)
            BCryptDestroyHash(hash);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
    void NewHash() {
        // With no buffer of our own the system keeps the hash object's memory (Windows 7+).
        const NTSTATUS status = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
        if (!BCRYPT_SUCCESS(status)) {
            hash = nullptr;
            Fail("BCryptCreateHash", status);
        }
    }
};

Md5::Md5() : state_(std::make_unique<State>()) {}
Md5::~Md5() = default;
Md5::Md5(Md5&&) noexcept = default;
Md5& Md5::operator=(Md5&&) noexcept = default;

void Md5::Update(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    // BCryptHashData takes a 32-bit count.
    while (length > 0) {
        const ULONG chunk = length > 0x40000000u ? 0x40000000u : static_cast<ULONG>(length);
        const NTSTATUS status = BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes), chunk, 0);
        if (!BCRYPT_SUCCESS(status))
            Fail("BCryptHashData", status);
        bytes += chunk;
        length -= chunk;
    }
}

Md5::Digest Md5::Final() {
    Digest digest{};
    const NTSTATUS status =
        BCryptFinishHash(state_->hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    BCryptDestroyHash(state_->hash);
    state_->hash = nullptr;
    if (!BCRYPT_SUCCESS(status))
        Fail("BCryptFinishHash", status);
    state_->NewHash();
    return digest;
}

} // namespace trevo
