#include "desktop/associations.h"

#include <array>
#include <utility>

namespace trevo {
namespace {

struct TypeKeys {
    const char* extension; // ".lofi"
    const char* fileType;  // "lofi_auto_file"
    const char* iconName;  // "lofi.ico", in the program folder
};

constexpr std::array<TypeKeys, 2> kTypes{{
    {".lofi", "lofi_auto_file", "lofi.ico"},
    {".lofx", "lofx_auto_file", "lofx.ico"},
}};

constexpr const char* kCommandKey = "\\shell\\open\\command";
constexpr const char* kIconKey = "\\DefaultIcon";

// One register step. The key is closed even after a refused write, so that a failure
// leaves no handle open behind it.
std::optional<AssociationOutcome>
WriteDefault(ClassesRootRegistry& registry, const std::string& subKey, const std::string& value) {
    const auto key = registry.CreateKey(subKey);
    if (!key)
        return AssociationOutcome{AssociationResult::CannotWrite, {}, {}};
    std::string errorText;
    const bool written = registry.SetDefaultValue(*key, value, errorText);
    registry.CloseKey(*key);
    if (!written)
        return AssociationOutcome{AssociationResult::Failed, errorText, {}};
    return std::nullopt;
}

// One unregister step; true when the key could be opened. Opening creates a missing key,
// which the deletion then removes at once, so unregistering twice is harmless.
bool RemoveKey(ClassesRootRegistry& registry, const std::string& subKey) {
    const auto key = registry.CreateKey(subKey);
    if (!key)
        return false;
    registry.CloseKey(*key);
    registry.DeleteKey(subKey);
    return true;
}

} // namespace

std::string AssociationOpenCommand(const std::string& programPath) {
    return "\"" + programPath + "\" loadlofi \"%1\"";
}

AssociationOutcome RegisterAssociations(ClassesRootRegistry& registry,
                                        const std::string& programPath,
                                        const std::string& programFolder) {
    const std::string command = AssociationOpenCommand(programPath);
    for (const TypeKeys& type : kTypes) {
        const std::string fileType = type.fileType;
        const std::pair<std::string, std::string> steps[] = {
            {type.extension, fileType},
            {fileType + kCommandKey, command},
            {fileType + kIconKey, programFolder + type.iconName},
        };
        for (const auto& [subKey, value] : steps)
            if (auto stop = WriteDefault(registry, subKey, value))
                return *stop;
    }
    return {};
}

AssociationOutcome UnregisterAssociations(ClassesRootRegistry& registry) {
    bool lastStepOpened = true;
    for (const TypeKeys& type : kTypes) {
        const std::string fileType = type.fileType;
        const std::string chain[] = {
            type.extension,         fileType + kIconKey,
            fileType + kCommandKey, fileType + "\\shell\\open",
            fileType + "\\shell",   fileType,
        };
        // The chain of one type stops at its first key that cannot be opened; the next type
        // starts afresh, and the result is whatever its last step gave.
        for (const std::string& subKey : chain) {
            lastStepOpened = RemoveKey(registry, subKey);
            if (!lastStepOpened)
                break;
        }
    }
    return lastStepOpened ? AssociationOutcome{}
                          : AssociationOutcome{AssociationResult::CannotWrite, {}, {}};
}

} // namespace trevo
