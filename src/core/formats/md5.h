#pragma once
// MD5 (RFC 1321) over the platform's own crypto library: OpenSSL's libcrypto on Linux, CNG
// (BCrypt) on Windows. Feed bytes with Update, take the 16 digest bytes with Final, and
// turn them into the 32-character uppercase hash text with HashText.

#include "formats/digester.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace trevo {

class Md5 final : public Digester {
  public:
    using Digest = std::array<std::uint8_t, 16>;

    // Raises std::runtime_error when the library refuses MD5 (CNG may, in FIPS mode).
    Md5();
    ~Md5() override;
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;
    Md5(Md5&&) noexcept;
    Md5& operator=(Md5&&) noexcept;

    void Update(const void* data, std::size_t length) override;
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest of everything fed since construction or the last Final; the object then
    // starts over with empty input.
    Digest Final();
    std::string FinalText() override { return HashText(Final()); }

    // 32 uppercase hexadecimal digits, digest byte 0 first, high nibble first.
    static std::string HashText(const Digest& digest);
    // The hash text of bytes in memory.
    static std::string HashTextOf(std::string_view bytes);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// The hash text of empty input, which is also what a file that cannot be opened hashes to.
inline constexpr std::string_view kEmptyInputHash = "D41D8CD98F00B204E9800998ECF8427E";

} // namespace trevo
