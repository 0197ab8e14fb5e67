#pragma once
// Associating the .lofi and .lofx extensions with Trevo: the outcome the Settings page tells
// apart, the back-end it calls (the registry on Windows, the freedesktop files elsewhere), and
// the registry sequence itself, written once over a seam that tests replace with a recording fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace trevo {

enum class AssociationResult {
    Done,        // registered, or unregistered
    CannotWrite, // a key or folder could not be opened or created: the user lacks the rights
    Failed,      // something could not be written although its key or folder was open
};

struct AssociationOutcome {
    AssociationResult result = AssociationResult::Done;
    std::string errorText; // Failed only: the system's text for what went wrong
    // CannotWrite from a back-end of files in the user's own folders: the folder that could
    // not be written (rights to the whole system do not help there). Empty for the registry.
    std::string folder;

    bool operator==(const AssociationOutcome&) const = default;
};

// What the Settings page's check box calls; it never learns which system it runs on.
class AssociationBackend {
  public:
    virtual ~AssociationBackend() = default;
    virtual AssociationOutcome Register() = 0;
    virtual AssociationOutcome Unregister() = 0;
};

// The program that files are opened with: its full path and its folder, which ends with a
// delimiter and holds the icons delivered with the program. Both are UTF-8.
struct ProgramLocation {
    std::string path;
    std::string folder;
};

// The running program (GetModuleFileNameW on Windows, /proc/self/exe elsewhere).
ProgramLocation RunningProgram();

// The back-end of this system for the given program. Defined in associations_windows.cpp and
// associations_freedesktop.cpp.
std::unique_ptr<AssociationBackend> MakeSystemAssociations(const ProgramLocation& program);

// ---- The registry sequence ---------------------------------------------------------------

// The four calls on the classes root that the sequence makes (on Windows the current user's
// HKEY_CURRENT_USER\Software\Classes). Sub-keys are paths below that root with "\" between
// their parts, named as HKEY_CLASSES_ROOT shows them; texts are UTF-8.
class ClassesRootRegistry {
  public:
    using Key = std::uintptr_t; // an open key, as the implementation hands it out

    virtual ~ClassesRootRegistry() = default;
    // Opens the key, creating it and its missing parents; nullopt when that is refused.
    virtual std::optional<Key> CreateKey(const std::string& subKey) = 0;
    // Writes the key's default (unnamed) value as REG_SZ; false with the system's text in
    // errorText when the write is refused.
    virtual bool SetDefaultValue(Key key, const std::string& utf8Text, std::string& errorText) = 0;
    virtual void CloseKey(Key key) = 0;
    // Deletes the key (which must have no sub-keys left); the result is not reported.
    virtual void DeleteKey(const std::string& subKey) = 0;
};

// The open command written for both types: the program path in double quotes, then
// loadlofi and the file in double quotes.
std::string AssociationOpenCommand(const std::string& programPath);

// Registers both types in six steps (extension, open command and icon for .lofi, then the
// same for .lofx). Each step opens its key afresh, writes its default value and closes the
// key; the first key that cannot be opened ends the sequence with CannotWrite and the first
// refused write with Failed. Earlier steps are not undone. programFolder must end with "\".
AssociationOutcome RegisterAssociations(ClassesRootRegistry& registry,
                                        const std::string& programPath,
                                        const std::string& programFolder);

// Unregisters both types: for each, the extension's key, then its file type's keys deepest
// first, so that each deletion finds its key without sub-keys. Each of the twelve steps opens its
// key (creating a missing one, so that the deletion always has something to act on), closes it and
// deletes it. Within each type a step runs only when the one before could open its key, but .lofx
// is always tried whatever happened to .lofi. The outcome is that of the last step that ran.
AssociationOutcome UnregisterAssociations(ClassesRootRegistry& registry);

} // namespace trevo
