// Both Windows programs carry a version resource that Explorer shows under Properties >
// Details (product, the project's version, description, copyright) and an application
// manifest: the Windows versions they know, paths beyond 260 characters, no request for
// administrator rights, and the system's own ANSI code page (which the log is written in).
#include "cli_process.h"

#include "platform/win32_text.h"
#include "text/version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace trevo::test {
namespace {

// Reads the resources built into the two Windows programs and compares them with what each program
// is meant to carry; neither program is run. ProgramPath gives the path from which VersionOf
// copies the version block into a VersionResource, whose accessors look values up in that copy,
// and ManifestOf copies the manifest's text. Both helpers report failure as an empty result, so
// each test asserts that there is something before it looks at the contents. The two tests run
// once for each ProgramCase.
std::string ProgramPath(const char* name) {
    return std::string(TREVO_PROGRAM_DIR) + "/" + name;
}

// The manifest compiled into the program, as text.
std::string ManifestOf(const std::string& path) {
    HMODULE module = LoadLibraryExW(Utf8ToWide(path).c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return {};
    std::string text;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
        text.assign(bytes, SizeofResource(module, found));
    }
    // The resource's bytes lie in the mapped module, so the text has to be copied before the
    // module is freed.
    FreeLibrary(module);
    return text;
}

// Owns the raw version block. VerQueryValueW hands out pointers into this buffer, so whatever
// points there is good only while the object lives and data is unchanged.
struct VersionResource {
    std::vector<unsigned char> data;
    // A value of the English (United States), Unicode block; empty when missing.
    std::string Value(const wchar_t* name) const {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), key.c_str(), &value, &length) || length == 0)
            return {};
        // For a string the length counts characters with the closing zero, which is dropped here:
        // "Trevo" is reported as 6 and 5 are kept.
        return WideToUtf8(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
    }
    // The numeric part of the block, or null when it is missing or shorter than the structure. The
    // pointer leads into data, so the VersionResource must outlive its use.
    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), L"\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }
};

VersionResource VersionOf(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &ignored);
    VersionResource version;
    version.data.resize(size);
    // A size of 0 means that there is no version information. Either failure leaves data empty,
    // the one sign that callers test.
    if (size == 0 || !GetFileVersionInfoW(wide.c_str(), 0, size, version.data.data()))
        version.data.clear();
    return version;
}

// The file name serves twice: to find the program and as the OriginalFilename expected in it.
struct ProgramCase {
    const char* file;
    const char* description;
};

class ProgramResources : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramResources, VersionResourceNamesProductVersionAndMaker) {
    const ProgramCase& c = GetParam();
    const VersionResource version = VersionOf(ProgramPath(c.file));
    ASSERT_FALSE(version.data.empty()) << c.file << " has no version resource";
    EXPECT_EQ(version.Value(L"ProductName"), "Trevo");
    EXPECT_EQ(version.Value(L"ProductVersion"), kProgramVersion);
    EXPECT_EQ(version.Value(L"FileVersion"), kProgramVersion);
    EXPECT_EQ(version.Value(L"FileDescription"), c.description);
    EXPECT_EQ(version.Value(L"OriginalFilename"), c.file);
    EXPECT_TRUE(version.Value(L"LegalCopyright").starts_with("Copyright (C) 2026"))
        << version.Value(L"LegalCopyright");
    const VS_FIXEDFILEINFO* fixed = version.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Each 32-bit field packs two 16-bit numbers: 0x00010002 and 0x00030000 give "1.2.3". The
    // fourth number, the low word of the last field, is left out of the comparison.
    const std::string numbers = std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwProductVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwProductVersionLS));
    EXPECT_EQ(numbers, kProgramVersion);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_P(ProgramResources, ManifestAsksForLongPathsAndKnowsWindows10) {
    const std::string manifest = ManifestOf(ProgramPath(GetParam().file));
    ASSERT_FALSE(manifest.empty()) << GetParam().file << " has no manifest";
    // A plain text search, not an XML comparison: attribute order, quotes and spacing in the
    // manifest must match these strings exactly.
    const auto has = [&manifest](const std::string& text) {
        return manifest.find(text) != std::string::npos;
    };
    EXPECT_TRUE(has("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                    "WindowsSettings\">true</longPathAware>"))
        << manifest;
    EXPECT_TRUE(has("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>")) << manifest;
    EXPECT_TRUE(has("<requestedExecutionLevel level=\"asInvoker\"")) << manifest;
    EXPECT_FALSE(has("activeCodePage")) << manifest;
}

// Test names may not hold dots or hyphens, so the character at index 5 picks one: '-' in
// "trevo-cli.exe" gives Cli, '.' in "trevo.exe" gives Window.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramResources,
    ::testing::Values(ProgramCase{"trevo.exe", "Trevo, file joiner and splitter"},
                      ProgramCase{"trevo-cli.exe", "Trevo command-line companion"}),
    [](const auto& info) { return std::string(info.param.file[5] == '-' ? "Cli" : "Window"); });

} // namespace
} // namespace trevo::test
