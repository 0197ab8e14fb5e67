// The icons of .lofi and .lofx files in the delivered program folder, which the file
// associations name: each holds the sizes a file manager shows, from the small list view
// (16 pixels) to the extra-large icons (256), each picture a PNG of its own side.
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace trevo::test {
namespace {

std::uint32_t Little(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

std::uint32_t Big32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

class DocumentIcon : public ::testing::TestWithParam<const char*> {};

TEST_P(DocumentIcon, HoldsEverySizeFrom16To256) {
    const std::string icon = ReadAll(std::string(TREVO_PROGRAM_DIR) + "/" + GetParam());
    ASSERT_GE(icon.size(), 6u);
    ASSERT_EQ(Little(icon, 0, 2), 0u);
    ASSERT_EQ(Little(icon, 2, 2), 1u) << "an icon, not a cursor";
    const std::uint32_t count = Little(icon, 4, 2);
    std::vector<std::uint32_t> sides;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        const std::uint32_t side = Little(icon, entry, 1) == 0 ? 256 : Little(icon, entry, 1);
        const std::uint32_t size = Little(icon, entry + 8, 4);
        const std::uint32_t offset = Little(icon, entry + 12, 4);
        ASSERT_LE(std::uint64_t{offset} + size, icon.size()) << "picture " << i;
        const std::string picture = icon.substr(offset, size);
        ASSERT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n") << "picture " << i;
        EXPECT_EQ(Big32(picture, 16), side) << "width of picture " << i;
        EXPECT_EQ(Big32(picture, 20), side) << "height of picture " << i;
        sides.push_back(side);
    }
    EXPECT_EQ(sides, (std::vector<std::uint32_t>{16, 24, 32, 48, 64, 256}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DocumentIcon, ::testing::Values("lofi.ico", "lofx.ico"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

} // namespace
} // namespace trevo::test
