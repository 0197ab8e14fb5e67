/*
 * Turns finished digests into hash text and hashes in-memory bytes in one call, independent of the
 * platform's crypto library.
 */
#include "formats/md5.h"

namespace trevo {

std::string Md5::HashText(const Digest& digest) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        // Byte 0xD4 gives index 13, then 4, appending "D4".
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::string Md5::HashTextOf(std::string_view bytes) {
    Md5 md5;
    md5.Update(bytes);
    return HashText(md5.Final());
}

} // namespace trevo
