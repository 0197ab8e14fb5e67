// trevo-cli writing to a Windows console: names outside the console's code page reach the
// screen as the characters they are, because text goes to a console as UTF-16. The same
// UTF-8 bytes written to the console as bytes come out garbled, which shows that the check
// tells the two ways apart.
#include "cli_process.h"

#include "lof_fixtures.h"
#include "platform/win32_text.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <windows.h>

using namespace std::chrono_literals;

namespace trevo::test {
namespace {

// What the console's screen buffer shows, row after row.
std::wstring ScreenText(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info))
        return {};
    std::wstring text(static_cast<std::size_t>(info.dwSize.X) * info.dwSize.Y, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(text.size()), {0, 0},
                                &read);
    text.resize(read);
    return text;
}

void ClearScreen(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    DWORD written = 0;
    FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y,
                                {0, 0}, &written);
    SetConsoleCursorPosition(console, {0, 0});
}

const std::string kNames[] = {"\xCE\xB1\xCF\x81\xCF\x87\xCE\xB5\xCE\xAF\xCE\xBF.txt", // αρχείο.txt
                              "caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9.bin"}; // café résumé.bin

TEST(ConsoleTest, NamesReachTheConsoleAsTheirCharacters) {
    const auto console = static_cast<HANDLE>(SharedConsoleOutput());
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info))
        GTEST_SKIP() << "this console has no screen to read (wine makes one only with a display)";
    // The console's own code page: not UTF-8, as on most Windows systems.
    SetConsoleOutputCP(437);
    TempDir dir;
    const std::string set = WriteLofiSet(
        dir, "set.lofi", BuildLofSet({Hashed(kNames[0], "a"), Hashed(kNames[1], "b")}));

    ClearScreen(console);
    ChildSetup setup;
    setup.argv = {CliProgram(), "list", set};
    setup.environment = EnvironmentWithout({});
    setup.consoleOutput = true;
    setup.captureError = true;
    ChildProcess list(setup);
    const ChildEnd end = list.Wait(60s);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0) << end.errorText;
    const std::wstring shown = ScreenText(console);
    for (const std::string& name : kNames)
        EXPECT_NE(shown.find(Utf8ToWide(name)), std::wstring::npos) << name;

    ClearScreen(console);
    DWORD written = 0;
    WriteFile(console, kNames[0].data(), static_cast<DWORD>(kNames[0].size()), &written, nullptr);
    const std::wstring garbled = ScreenText(console);
    EXPECT_NE(garbled.find(L".txt"), std::wstring::npos) << "the bytes never reached the screen";
    EXPECT_EQ(garbled.find(Utf8ToWide(kNames[0])), std::wstring::npos)
        << "the console shows UTF-8 bytes as characters: the check above proves nothing";
}

// The progress line on the console is redrawn and finally taken away without escape
// sequences, which a console that takes none (wine's among them) would show as text.
TEST(ConsoleTest, ProgressLineLeavesNothingOnTheScreen) {
    const auto console = static_cast<HANDLE>(SharedConsoleOutput());
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info))
        GTEST_SKIP() << "this console has no screen to read (wine makes one only with a display)";
    TempDir dir;
    const std::string file = dir.Write("a.bin", PatternBytes(3 << 20));

    ClearScreen(console);
    ChildSetup setup;
    setup.argv = {CliProgram(), "join", file};
    setup.environment = EnvironmentWithout({});
    setup.consoleError = true;
    setup.captureOutput = true;
    ChildProcess join(setup);
    const ChildEnd end = join.Wait(60s);
    ASSERT_TRUE(end.exited);
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(ReadAll(file + ".lof"), ReadAll(file));
    const std::wstring shown = ScreenText(console);
    EXPECT_EQ(shown.find(L"[K"), std::wstring::npos) << WideToUtf8(shown);
    EXPECT_EQ(shown.find(L'\x1b'), std::wstring::npos);
    EXPECT_EQ(shown.find_first_not_of(L' '), std::wstring::npos)
        << "left on the screen: " << WideToUtf8(shown.substr(shown.find_first_not_of(L' '), 80));
}

} // namespace
} // namespace trevo::test
