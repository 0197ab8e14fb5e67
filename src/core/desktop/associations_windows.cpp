// The associations on Windows: the registry sequence over the current user's classes
// (HKEY_CURRENT_USER\Software\Classes, which Windows shows in that user's HKEY_CLASSES_ROOT
// under the same names), so that a program installed for one user needs no administrator
// rights. The W functions keep a program path outside the ANSI code page as it is.
#include "desktop/associations.h"

#include "platform/platform_text.h"
#include "platform/win32_text.h"

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <utility>
#include <vector>

namespace trevo {
namespace {

HKEY ToHkey(ClassesRootRegistry::Key key) {
    return reinterpret_cast<HKEY>(key);
}

// Where the keys go: the user's own classes. New keys written through HKEY_CLASSES_ROOT land
// in HKEY_LOCAL_MACHINE, which only an elevated program may write.
std::wstring UserClassesKey(const std::string& subKey) {
    return L"Software\\Classes\\" + Utf8ToWide(subKey);
}

// Explorer caches which program opens a type and which icon it shows; this tells it to
// read them again after the keys changed.
void TellTheShellAssociationsChanged() {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

class WindowsClassesRoot : public ClassesRootRegistry {
  public:
    std::optional<Key> CreateKey(const std::string& subKey) override {
        HKEY key = nullptr;
        const LONG result =
            RegCreateKeyExW(HKEY_CURRENT_USER, UserClassesKey(subKey).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (result != ERROR_SUCCESS)
            return std::nullopt;
        return reinterpret_cast<Key>(key);
    }

    bool SetDefaultValue(Key key, const std::string& utf8Text, std::string& errorText) override {
        const std::wstring text = Utf8ToWide(utf8Text);
        // REG_SZ data is counted in bytes and includes the terminating null.
        const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        const LONG result = RegSetValueExW(ToHkey(key), nullptr, 0, REG_SZ,
                                           reinterpret_cast<const BYTE*>(text.c_str()), bytes);
        if (result == ERROR_SUCCESS)
            return true;
        errorText = Win32ErrorText(static_cast<std::uint32_t>(result));
        return false;
    }

    void CloseKey(Key key) override { RegCloseKey(ToHkey(key)); }

    void DeleteKey(const std::string& subKey) override {
        RegDeleteKeyW(HKEY_CURRENT_USER, UserClassesKey(subKey).c_str());
    }
};

class RegistryAssociations : public AssociationBackend {
  public:
    explicit RegistryAssociations(ProgramLocation program) : program_(std::move(program)) {}

    AssociationOutcome Register() override {
        WindowsClassesRoot registry;
        const AssociationOutcome outcome =
            RegisterAssociations(registry, program_.path, program_.folder);
        // Also after a sequence that stopped half-way: what it wrote stays.
        TellTheShellAssociationsChanged();
        return outcome;
    }
    AssociationOutcome Unregister() override {
        WindowsClassesRoot registry;
        const AssociationOutcome outcome = UnregisterAssociations(registry);
        TellTheShellAssociationsChanged();
        return outcome;
    }

  private:
    ProgramLocation program_;
};

} // namespace

ProgramLocation RunningProgram() {
    // GetModuleFileNameW cuts the path to the buffer without saying so other than by filling
    // it; a larger buffer is tried until the path fits (long paths exceed MAX_PATH).
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            const std::string path = WideToUtf8(std::wstring_view(buffer.data(), length));
            return {path, ExtractFilePath(path)};
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::unique_ptr<AssociationBackend> MakeSystemAssociations(const ProgramLocation& program) {
    return std::make_unique<RegistryAssociations>(program);
}

} // namespace trevo
