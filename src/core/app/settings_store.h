#pragma once
// The settings file "Settings.ini": where it is found (beside the program or in the
// per-user folder), reading its keys into a Settings value and writing them back
// while every other key, section and comment of the file stays as it was.

#include <cstdint>
#include <optional>
#include <string>

namespace trevo {

// What the file holds, in the order the keys are read and written. The defaults are the
// window's design values; the window fills the struct from its controls before loading,
// so that keys the file lacks or a conversion error leave the controls as they were.
//
// The indexes are taken as the file gives them, without a range check: the window has to
// ignore an index at or above the number of entries of its control (language 3 or more,
// main page 4 or more, mode page 2 or more), and a negative one too, keeping the control's
// value.
struct Settings {
    bool EnableHashing = true;
    std::int32_t Language = 0; // 0 English, 1 Greek, 2 Italian
    bool AssociateLOFix = false;
    bool RunMinimized = false;
    bool CloseWhenDone = false;
    bool GenerateLOFx = false;
    bool GenerateLog = false;
    std::int32_t ActiveTab = 0;      // 0 Join, 1 Split, 2 Settings, 3 About
    std::int32_t ActiveTabSplit = 1; // 0 LOF, 1 File
    // The main window's position and client size in pixels, as plain values; the file
    // stores each with its own offset added (see kWindowKeyOffsets in the source).
    std::int32_t Top = 200;
    std::int32_t Left = 200;
    std::int32_t Height = 378;
    std::int32_t Width = 469;

    // The folder each kind of file dialog last opened in, kept in a section of its own
    // ("Folders") so that the keys above stay as they are. Empty: not known; an empty value
    // is not written.
    std::string JoinInputsFolder;
    std::string SetsFolder;
    std::string OutputFolder;
    std::string SplitInputsFolder;
};

// Which of the four window keys the file held. A missing window key leaves its value in
// the Settings untouched, since "0" would put the window far off the screen.
struct WindowKeysPresent {
    bool Top = false;
    bool Left = false;
    bool Height = false;
    bool Width = false;
};

struct ReadSettingsResult {
    bool ok = true;
    // The file itself could not be read (missing, no regular file, too large): error says
    // why, and no key was applied.
    bool unreadable = false;
    // When not ok: the text of the conversion error, naming the value that did not
    // convert ("\"abc\" is an invalid integer"), why the file could not be read, or which
    // line of it a save would lose (see ReadSettings).
    std::string error;
    WindowKeysPresent windowKeysPresent;
};

struct LoadSettingsResult {
    // False when no usable settings file was found: the program must end, silently.
    bool found = false;
    // A conversion or read error to show to the user; empty when all went well.
    std::string error;
    // The error is that the file could not be read at all (see ReadSettingsResult).
    bool unreadable = false;
    WindowKeysPresent windowKeysPresent;
};

// Creates folder + "chk.tmp" (emptying an existing one; a link or FIFO under that name is
// replaced, never followed), writes two short lines, closes and deletes it. True when everything up
// to the close worked; never reports errors. An empty folder text names no folder and gives false.
bool CanWriteToDirectory(const std::string& folder);

// The folder that holds the settings file named fileName, with a trailing delimiter:
// the program folder when the file lies there (and the folder can be written; otherwise
// failure, without looking further), else the per-user folder when it can be written and
// holds the file. Folders are UTF-8 text; a missing trailing delimiter is added.
std::optional<std::string> FindSettingsFolder(const std::string& fileName,
                                              const std::string& programFolder,
                                              const std::string& perUserFolder);

// The per-user settings folder, "Trevo" under the user's local data folder
// ($XDG_DATA_HOME or ~/.local/share; the local application-data folder on Windows), with
// a trailing delimiter. Empty when the system names no such folder.
std::string PerUserSettingsFolder();

// Reads the keys of section "Settings" (a field of Settings each, up to Width) and the
// folders of section "Folders" from the file at path, in order. Only a regular file of at
// most kMaxConfigFileBytes is read. A missing key reads as "0" (except the window keys, see
// WindowKeysPresent); each value is applied to inOut before the next key is read, so a value that
// does not convert stops the reading with the keys before it applied and those after it untouched.
// A file that cannot be read gives an error and leaves inOut untouched. So does a file that
// holds what the INI library would drop at the next save (a NUL byte, a line that is neither a
// section, a key nor a comment, text after a section's "]", a comment above a section of a
// name met further up): the error names the line, unreadable stays false (the file is there
// and needs mending), and WriteSettings refuses the file too.
ReadSettingsResult ReadSettings(const std::string& path, Settings& inOut);

// Sets the keys of sections "Settings" and "Folders" in the existing file at path and saves
// it, keeping every other key, section and comment (the comments below the last key too). The file
// is replaced only once the new text is fully written, so a failed save leaves the old file whole;
// a linked file is saved as the link's target, and not at all when that is no regular file. Raises
// FileError when the file is missing, cannot be read, holds what a save would lose (see
// ReadSettings), or cannot be saved.
void WriteSettings(const std::string& path, const Settings& settings);

// Finds the settings file and reads it into inOut. found is false when there is no usable
// file; inOut is then untouched.
LoadSettingsResult LoadSettings(const std::string& fileName, const std::string& programFolder,
                                const std::string& perUserFolder, Settings& inOut);

// Finds the settings file and writes settings to it. Answers false, writing nothing,
// when there is no usable file. Raises FileError when writing fails.
bool SaveSettings(const std::string& fileName, const std::string& programFolder,
                  const std::string& perUserFolder, const Settings& settings);

} // namespace trevo
