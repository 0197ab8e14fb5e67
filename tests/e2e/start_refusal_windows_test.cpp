// trevo.exe started as from Explorer (no standard streams, no console to attach to) without
// usable settings: it says why in a message box, instead of ending with nothing shown. A job
// started that way by another program stays silent, since a box would keep it waiting.
#include "process_runner.h"
#include "temp_dir.h"

#include "platform/win32_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <windows.h>

using namespace std::chrono_literals;

namespace trevo::test {
namespace {

struct Box {
    HWND window = nullptr;
    std::wstring marker; // a text the box must hold
    std::wstring text;   // the texts of its static controls
};

BOOL CALLBACK CollectText(HWND child, LPARAM box) {
    wchar_t kind[32] = {};
    GetClassNameW(child, kind, 32);
    if (std::wstring(kind) == L"Static") {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        reinterpret_cast<Box*>(box)->text += text;
    }
    return TRUE;
}

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
    auto* box = reinterpret_cast<Box*>(found);
    wchar_t kind[32] = {};
    wchar_t title[64] = {};
    GetClassNameW(window, kind, 32);
    GetWindowTextW(window, title, 64);
    if (std::wstring(kind) != L"#32770" || std::wstring(title) != L"Trevo")
        return TRUE;
    box->text.clear();
    EnumChildWindows(window, CollectText, found);
    if (box->text.find(box->marker) == std::wstring::npos)
        return TRUE;
    box->window = window;
    return FALSE;
}

// The message box titled Trevo whose text holds marker, waited for at most limit.
Box WaitForBox(const std::wstring& marker, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    Box box;
    box.marker = marker;
    while (!box.window && std::chrono::steady_clock::now() < end) {
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
        if (!box.window)
            std::this_thread::sleep_for(50ms);
    }
    return box;
}

class StartRefusalBox : public ::testing::Test {
  protected:
    // No Settings.ini beside the program (and none in the user's folder).
    void SetUp() override { MakeProgramFolder(program, std::string()); }
    // trevo.exe with these arguments, started as from Explorer.
    ChildSetup Setup(const std::vector<std::string>& args) {
        std::vector<std::string> argv{TREVO_EXPLORER_START, program + "\\trevo.exe"};
        argv.insert(argv.end(), args.begin(), args.end());
        ChildSetup setup = ProgramSetup(argv, {}, {}, {});
        setup.captureError = false;
        setup.detached = true;
        return setup;
    }
    TempDir dir;
    const std::string folderName = "\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2"; // Γιώργος
    std::string program = dir.Path(folderName);
};

TEST_F(StartRefusalBox, WindowStartedFromExplorerShowsTheReason) {
    ChildProcess trevo(Setup({}));
    const Box box = WaitForBox(Utf8ToWide(folderName), 60s);
    ASSERT_NE(box.window, nullptr) << "no message box";
    EXPECT_NE(box.text.find(L"no usable Settings.ini in " + Utf8ToWide(program + "\\")),
              std::wstring::npos)
        << WideToUtf8(box.text);
    PostMessageW(box.window, WM_COMMAND, IDOK, 0);
    const ChildEnd end = trevo.Wait(30s);
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.status, 3);
}

TEST_F(StartRefusalBox, JobStartedByAnotherProgramEndsWithoutABox) {
    const std::string file = dir.Write("a.txt", "abc");
    ChildProcess trevo(Setup({"join", file}));
    const ChildEnd end = trevo.Wait(60s);
    EXPECT_TRUE(end.exited) << "still running: waiting for somebody to close a box";
    EXPECT_EQ(end.status, 3);
}

} // namespace
} // namespace trevo::test
