// The associations in the real registry (under wine in scripts/test-windows): every key and
// value read back from the current user's classes after registering, none of them among the
// machine's classes, a program path outside the ANSI code page, and unregistering with and
// without a registration. The keys involved are saved and removed before each test and put
// back afterwards, so the registry is left as the test found it.
#include "desktop/associations.h"

#include "platform/win32_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trevo::test {
namespace {

// The current user's classes, where the keys belong, and the machine's, which HKEY_CLASSES_ROOT
// writes new keys into (and which only an elevated program may write).
HKEY OpenClasses(HKEY root) {
    HKEY key = nullptr;
    RegCreateKeyExW(root, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    return key;
}

HKEY UserClasses() {
    static const HKEY key = OpenClasses(HKEY_CURRENT_USER);
    return key;
}

HKEY MachineClasses() {
    static const HKEY key = OpenClasses(HKEY_LOCAL_MACHINE);
    return key;
}

// The trees below the classes root that registering touches.
const wchar_t* const kTouchedTrees[] = {L".lofi", L".lofx", L"lofi_auto_file", L"lofx_auto_file"};

// Each key of both chains is listed, not just the four tree roots, so a failed check names the
// exact key left behind. The list only feeds existence checks, so its order carries no meaning
// here.
const wchar_t* const kTwelveKeys[] = {
    L".lofi",
    L"lofi_auto_file\\DefaultIcon",
    L"lofi_auto_file\\shell\\open\\command",
    L"lofi_auto_file\\shell\\open",
    L"lofi_auto_file\\shell",
    L"lofi_auto_file",
    L".lofx",
    L"lofx_auto_file\\DefaultIcon",
    L"lofx_auto_file\\shell\\open\\command",
    L"lofx_auto_file\\shell\\open",
    L"lofx_auto_file\\shell",
    L"lofx_auto_file",
};

// One key with its values and sub-keys, as found.
struct SavedKey {
    struct Value {
        // Empty for the key's default value; RestoreKey turns that back into a null name.
        std::wstring name;
        DWORD type = 0;
        // Raw bytes kept together with the type, so a value of any registry type can be put back
        // without being interpreted.
        std::vector<BYTE> data;
    };
    std::wstring name;
    std::vector<Value> values;
    std::vector<SavedKey> subKeys;
};

// Copies a key depth first. The name stays relative to the parent, which lets RestoreKey rebuild
// the tree by passing each handle down. The result is nullopt when the key cannot be opened, and
// that includes a key that does not exist.
std::optional<SavedKey> SaveKey(HKEY parent, const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    SavedKey saved{name, {}, {}};
    DWORD subKeyCount = 0, maxSubKeyLength = 0, valueCount = 0, maxValueName = 0, maxData = 0;
    // The reported maximum name lengths are in characters and leave out the terminating null,
    // while maxData is in bytes. One query sizes the buffers for every value and sub-key below.
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeyCount, &maxSubKeyLength, nullptr,
                     &valueCount, &maxValueName, &maxData, nullptr, nullptr);
    for (DWORD i = 0; i < valueCount; ++i) {
        std::wstring valueName(maxValueName + 1, L'\0');
        // Both lengths are in-out arguments: the call reads the capacity and overwrites it with
        // the length found, so they have to be set afresh for each value. A longest name of 12
        // characters needs a capacity of 13.
        DWORD nameLength = maxValueName + 1;
        SavedKey::Value value;
        value.data.resize(maxData);
        DWORD dataLength = maxData;
        if (RegEnumValueW(key, i, valueName.data(), &nameLength, nullptr, &value.type,
                          value.data.data(), &dataLength) != ERROR_SUCCESS)
            continue;
        // Cut the buffers down to what was returned; without this a short name would carry
        // trailing nulls and a short value would be restored with padding.
        value.name = valueName.substr(0, nameLength);
        value.data.resize(dataLength);
        saved.values.push_back(std::move(value));
    }
    for (DWORD i = 0; i < subKeyCount; ++i) {
        std::wstring subName(maxSubKeyLength + 1, L'\0');
        DWORD nameLength = maxSubKeyLength + 1;
        if (RegEnumKeyExW(key, i, subName.data(), &nameLength, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            continue;
        // The recursion opens the sub-key relative to this handle, so the handle stays open until
        // the loop has finished.
        if (auto sub = SaveKey(key, subName.substr(0, nameLength)))
            saved.subKeys.push_back(std::move(*sub));
    }
    RegCloseKey(key);
    return saved;
}

// Creates the key, or opens it if it is already there, then writes its values and descends. It
// only adds and overwrites, so anything else under that key survives; TearDown therefore deletes
// the trees first.
void RestoreKey(HKEY parent, const SavedKey& saved) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(parent, saved.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // The size is passed in bytes exactly as it was read, so a string keeps its stored terminator,
    // or the lack of one.
    for (const auto& value : saved.values)
        RegSetValueExW(key, value.name.empty() ? nullptr : value.name.c_str(), 0, value.type,
                       value.data.data(), static_cast<DWORD>(value.data.size()));
    for (const auto& sub : saved.subKeys)
        RestoreKey(key, sub);
    RegCloseKey(key);
}

bool KeyExists(const std::wstring& subKey, HKEY root = UserClasses()) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The default value of a key, when it exists and is a REG_SZ.
std::optional<std::wstring> DefaultText(const std::wstring& subKey) {
    DWORD type = 0, bytes = 0;
    if (RegGetValueW(UserClasses(), subKey.c_str(), nullptr, RRF_RT_ANY, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(UserClasses(), subKey.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

void DeleteTouchedTrees() {
    for (const HKEY root : {UserClasses(), MachineClasses()})
        for (const wchar_t* tree : kTouchedTrees)
            RegDeleteTreeW(root, tree);
}

// Asks Windows directly for the executable's path, giving the tests an expected value that does
// not come from RunningProgram. The call returns the length without the null, and 0 on failure,
// which yields an empty path.
std::wstring ModulePath() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

class WindowsAssociationsTest : public ::testing::Test {
  protected:
    // Every test starts with nothing registered, whatever the registry held before.
    void SetUp() override {
        ASSERT_NE(UserClasses(), nullptr);
        ASSERT_NE(MachineClasses(), nullptr);
        for (const HKEY root : {UserClasses(), MachineClasses()})
            for (const wchar_t* tree : kTouchedTrees)
                saved_.push_back({root, SaveKey(root, tree)});
        DeleteTouchedTrees();
    }
    void TearDown() override {
        DeleteTouchedTrees();
        for (const auto& [root, key] : saved_)
            if (key)
                RestoreKey(root, *key);
    }

    void ExpectRegistered(const std::wstring& programPath, const std::wstring& folder) {
        const std::wstring command = L"\"" + programPath + L"\" loadlofi \"%1\"";
        EXPECT_EQ(DefaultText(L".lofi"), L"lofi_auto_file");
        EXPECT_EQ(DefaultText(L"lofi_auto_file\\shell\\open\\command"), command);
        EXPECT_EQ(DefaultText(L"lofi_auto_file\\DefaultIcon"), folder + L"lofi.ico");
        EXPECT_EQ(DefaultText(L".lofx"), L"lofx_auto_file");
        EXPECT_EQ(DefaultText(L"lofx_auto_file\\shell\\open\\command"), command);
        EXPECT_EQ(DefaultText(L"lofx_auto_file\\DefaultIcon"), folder + L"lofx.ico");
        // A program for one user leaves the machine's classes alone.
        for (const wchar_t* tree : kTouchedTrees)
            EXPECT_FALSE(KeyExists(tree, MachineClasses())) << WideToUtf8(tree);
    }

  private:
    std::vector<std::pair<HKEY, std::optional<SavedKey>>> saved_;
};

TEST_F(WindowsAssociationsTest, RunningProgramIsThisExecutable) {
    const ProgramLocation program = RunningProgram();
    EXPECT_TRUE(program.path.ends_with("\\trevo_core_tests.exe")) << program.path;
    EXPECT_TRUE(program.folder.ends_with("\\")) << program.folder;
    EXPECT_TRUE(program.path.starts_with(program.folder)) << program.path;
}

TEST_F(WindowsAssociationsTest, RegisterWritesEveryKeyAndValue) {
    const auto backend = MakeSystemAssociations(RunningProgram());
    ASSERT_EQ(backend->Register(), AssociationOutcome{});
    const std::wstring path = ModulePath();
    // The + 1 keeps the backslash: in C:\a\t.exe the last one is at index 4, so the first five
    // characters, C:\a\, are the folder.
    ExpectRegistered(path, path.substr(0, path.rfind(L'\\') + 1));

    // Registering again over an existing registration writes the same values.
    ASSERT_EQ(backend->Register(), AssociationOutcome{});
    ExpectRegistered(path, path.substr(0, path.rfind(L'\\') + 1));
}

TEST_F(WindowsAssociationsTest, ProgramPathOutsideTheAnsiCodePageIsWrittenAsItIs) {
    // Greek and Japanese, which no single ANSI code page holds together.
    const std::string folder = "C:\\Programme\\\u03A4\u03C1\u03AD\u03B2\u03BF \u65E5\u672C\\";
    // The test creates no such folder, so success must not depend on the program file being there.
    const auto backend = MakeSystemAssociations({folder + "trevo.exe", folder});
    ASSERT_EQ(backend->Register(), AssociationOutcome{});
    // The same path spelled as a wide literal, so the expected text does not pass through the
    // UTF-8 conversion being tested.
    const std::wstring wideFolder = L"C:\\Programme\\\u03A4\u03C1\u03AD\u03B2\u03BF \u65E5\u672C\\";
    ExpectRegistered(wideFolder + L"trevo.exe", wideFolder);
}

TEST_F(WindowsAssociationsTest, UnregisterRemovesAllTwelveKeys) {
    const auto backend = MakeSystemAssociations(RunningProgram());
    ASSERT_EQ(backend->Register(), AssociationOutcome{});
    // Proves the deepest key was there, so that its absence afterwards is the work of Unregister.
    ASSERT_TRUE(KeyExists(L"lofx_auto_file\\shell\\open\\command"));
    EXPECT_EQ(backend->Unregister(), AssociationOutcome{});
    for (const wchar_t* key : kTwelveKeys)
        EXPECT_FALSE(KeyExists(key)) << "still there: " << WideToUtf8(key);
}

// Unregistering opens each key through CreateKey before deleting it, so a key that was absent
// beforehand must not be left behind by the attempt.
TEST_F(WindowsAssociationsTest, UnregisterWithNothingRegisteredSucceedsAndLeavesNoKeys) {
    EXPECT_EQ(MakeSystemAssociations(RunningProgram())->Unregister(), AssociationOutcome{});
    for (const wchar_t* key : kTwelveKeys)
        EXPECT_FALSE(KeyExists(key));
}

TEST_F(WindowsAssociationsTest, UnregisterKeepsKeysThatHoldSomeoneElsesSubKeys) {
    // Another program's verb below our file type keeps that key and its parent; the other
    // keys go and the outcome is still success, since deletions are not examined.
    const auto backend = MakeSystemAssociations(RunningProgram());
    ASSERT_EQ(backend->Register(), AssociationOutcome{});
    HKEY print = nullptr;
    ASSERT_EQ(RegCreateKeyExW(UserClasses(), L"lofi_auto_file\\shell\\print", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &print, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(print);

    EXPECT_EQ(backend->Unregister(), AssociationOutcome{});
    EXPECT_TRUE(KeyExists(L"lofi_auto_file\\shell\\print"));
    EXPECT_FALSE(KeyExists(L".lofi"));
    EXPECT_FALSE(KeyExists(L"lofi_auto_file\\shell\\open"));
    EXPECT_FALSE(KeyExists(L"lofi_auto_file\\DefaultIcon"));
    EXPECT_FALSE(KeyExists(L"lofx_auto_file"));
}

} // namespace
} // namespace trevo::test
