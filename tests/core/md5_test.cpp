// MD5 and its hash text, also as the stored digester: the test suite of RFC 1321, feeding in
// pieces, starting over.
#include "formats/md5.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace trevo::test {
namespace {

// Both members are plain C strings, so an input ends at its first NUL and none of these texts can
// hold a zero byte.
struct Vector {
    const char* input;
    const char* hash;
};

class Md5VectorTest : public ::testing::TestWithParam<Vector> {};

TEST_P(Md5VectorTest, MatchesTheReferenceDigest) {
    EXPECT_EQ(Md5::HashTextOf(GetParam().input), GetParam().hash);
}

// The digester the jobs store is MD5, fed through the interface a byte at a time, and it
// starts over after each text.
TEST_P(Md5VectorTest, StoredDigesterGivesTheSameText) {
    // One digester serves both rounds, so the second round passes only if FinalText also cleared
    // the state of the first.
    const std::unique_ptr<Digester> digester = MakeDigester(kStoredDigest);
    for (int round = 0; round < 2; ++round) {
        // The empty input makes no Update call at all, so FinalText must work on a digester that
        // was fed nothing.
        for (const char* c = GetParam().input; *c != '\0'; ++c)
            digester->Update(c, 1);
        EXPECT_EQ(digester->FinalText(), GetParam().hash) << "round " << round;
    }
}

// MD5 works in 64-byte blocks and padding needs at least 9 bytes. The 62-character input leaves 2
// free, so its padding spills into a second block; the 80-character one crosses a block boundary
// with data.
INSTANTIATE_TEST_SUITE_P(
    Rfc1321, Md5VectorTest,
    ::testing::Values(
        Vector{"", "D41D8CD98F00B204E9800998ECF8427E"},
        Vector{"a", "0CC175B9C0F1B6A831C399E269772661"},
        Vector{"abc", "900150983CD24FB0D6963F7D28E17F72"},
        Vector{"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        Vector{"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        Vector{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
               "D174AB98D277D9F5A5611C2C9F419D9F"},
        Vector{"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
               "0",
               "57EDF4A22BE3C955AC49DA2E2107B67A"}));

TEST(Md5, EmptyInputIsTheKnownText) {
    EXPECT_EQ(Md5::HashTextOf(""), kEmptyInputHash);
}

TEST(Md5, PiecesGiveTheSameDigestAsOneUpdate) {
    std::string data(100'000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 7);
    Md5 md5;
    std::size_t at = 0;
    // Pieces grow 1, 4, 13, 40, 121 and so on. The first four total 58 bytes, so the fifth must
    // fill up a partly full block before going on; the last piece is cut to what remains.
    for (std::size_t piece = 1; at < data.size(); piece = piece * 3 + 1) {
        const std::size_t n = std::min(piece, data.size() - at);
        md5.Update(data.data() + at, n);
        at += n;
    }
    // An empty update with a null pointer has to be accepted and leave the digest as it was.
    md5.Update(nullptr, 0);
    EXPECT_EQ(Md5::HashText(md5.Final()), Md5::HashTextOf(data));
}

TEST(Md5, FinalStartsOver) {
    Md5 md5;
    md5.Update("abc");
    EXPECT_EQ(Md5::HashText(md5.Final()), "900150983CD24FB0D6963F7D28E17F72");
    // No Update comes between the two Final calls, so this is the digest of nothing.
    EXPECT_EQ(Md5::HashText(md5.Final()), kEmptyInputHash);
    md5.Update("a");
    EXPECT_EQ(Md5::HashText(md5.Final()), "0CC175B9C0F1B6A831C399E269772661");
}

TEST(Md5, HashTextIsUppercaseHexByteZeroFirst) {
    Md5::Digest digest{};
    for (std::size_t i = 0; i < digest.size(); ++i)
        digest[i] = static_cast<std::uint8_t>(i * 17); // 00 11 22 ... FF
    EXPECT_EQ(Md5::HashText(digest), "00112233445566778899AABBCCDDEEFF");
    // A small first byte shows that the leading zero is kept, and A0 at the end that the high
    // digit comes first.
    digest[0] = 0x0A;
    digest[15] = 0xA0;
    EXPECT_EQ(Md5::HashText(digest), "0A112233445566778899AABBCCDDEEA0");
}

TEST(Md5, MovedObjectKeepsItsState) {
    Md5 first;
    first.Update("ab");
    // Two bytes do not fill a block, so the move has to carry the pending input and its length,
    // not just the four state words.
    Md5 second(std::move(first));
    second.Update("c");
    EXPECT_EQ(Md5::HashText(second.Final()), "900150983CD24FB0D6963F7D28E17F72");
}

} // namespace
} // namespace trevo::test
