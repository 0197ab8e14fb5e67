// Both Windows programs carry the program's icon as their only icon resource, which
// Explorer, the task bar and shortcuts show, under the name Qt's windows take theirs from:
// one group with pictures from 16 to 256 pixels.
#include "cli_process.h"

#include "platform/win32_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace trevo::test {
namespace {

BOOL CALLBACK CountGroup(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The sides of the pictures that the icon group IDI_ICON1 lists (256 is stored as 0).
std::vector<int> IconSides(HMODULE module) {
    HRSRC group = FindResourceW(module, L"IDI_ICON1", RT_GROUP_ICON);
    if (!group)
        return {};
    const auto* bytes =
        static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    const int count = bytes[4] | (bytes[5] << 8);
    std::vector<int> sides;
    for (int i = 0; i < count; ++i) {
        const int side = bytes[6 + 14 * i];
        sides.push_back(side == 0 ? 256 : side);
    }
    return sides;
}

class ProgramIconTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgramIconTest, IsTheOnlyIconResource) {
    const std::string path = std::string(TREVO_PROGRAM_DIR) + "/" + GetParam();
    HMODULE module = LoadLibraryExW(Utf8ToWide(path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << path;
    int groups = 0;
    EnumResourceNamesW(module, RT_GROUP_ICON, CountGroup, reinterpret_cast<LONG_PTR>(&groups));
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(IconSides(module), (std::vector<int>{16, 24, 32, 48, 64, 256}));
    FreeLibrary(module);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramIconTest, ::testing::Values("trevo.exe", "trevo-cli.exe"),
                         [](const auto& info) {
                             return std::string(info.param[5] == '-' ? "Cli" : "Window");
                         });

} // namespace
} // namespace trevo::test
