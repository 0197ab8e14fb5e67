#include "app/settings_store.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "platform/system_info.h"

// The file is UTF-8 and is handled as bytes, so SimpleIni's wide-character converters
// (and the ConvertUTF sources they need, which Debian's package lacks) are left out.
// Debian's header keeps the template bodies behind SI_IMPLEMENTATION; this file
// instantiates them, so it does not depend on the package's compiled library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <set>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace trevo {
namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kWriteTestName = "chk.tmp";
constexpr const char* kFoldersSection = "Folders";

// The remembered dialog folders and their keys in the "Folders" section.
const std::array<std::pair<const char*, std::string Settings::*>, 4> kFolderKeys = {{
    {"JoinInputs", &Settings::JoinInputsFolder},
    {"Sets", &Settings::SetsFolder},
    {"OutputFolders", &Settings::OutputFolder},
    {"SplitInputs", &Settings::SplitInputsFolder},
}};

// A folder the INI line can hold as it is: the reader trims blanks around a value and ends
// it at a line break, so a name with those would come back as another one.
bool StorableFolder(const std::string& folder) {
    if (folder.empty() || folder.front() == ' ' || folder.back() == ' ' || folder.front() == '\t' ||
        folder.back() == '\t')
        return false;
    return folder.find_first_of("\r\n") == std::string::npos;
}

// One key of the file: its name, the field it fills, and for the window keys the offset
// the file adds to the plain value and the flag that records its presence.
struct KeySpec {
    const char* name;
    std::variant<bool Settings::*, std::int32_t Settings::*> field;
    std::int32_t offset = 0;
    bool WindowKeysPresent::*present = nullptr;
};

// The keys in the order in which they are read and written.
const KeySpec kKeys[] = {
    {"EnableHashing", &Settings::EnableHashing},
    {"Language", &Settings::Language},
    {"AssociateLOFix", &Settings::AssociateLOFix},
    {"RunMinimized", &Settings::RunMinimized},
    {"CloseWhenDone", &Settings::CloseWhenDone},
    {"GenerateLOFx", &Settings::GenerateLOFx},
    {"GenerateLog", &Settings::GenerateLog},
    {"ActiveTab", &Settings::ActiveTab},
    {"ActiveTabSplit", &Settings::ActiveTabSplit},
    {"SecretKey1", &Settings::Top, 99999, &WindowKeysPresent::Top},
    {"SecretKey2", &Settings::Left, 88888, &WindowKeysPresent::Left},
    {"SecretKey3", &Settings::Height, 77777, &WindowKeysPresent::Height},
    {"SecretKey4", &Settings::Width, 66666, &WindowKeysPresent::Width},
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign followed by one or more decimal digits, nothing else.
bool IsSignedDecimal(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char c : text) {
        if (!IsDigit(c))
            return false;
    }
    return true;
}

// A signed 32-bit decimal number; anything else, an overflow included, gives nothing.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    if (!IsSignedDecimal(text))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return AsciiUpper(a) == AsciiUpper(b);
}

// Any decimal number (zero is false, every other number true, however many digits it
// has), or the words TRUE and FALSE in any case.
std::optional<bool> ParseBool(std::string_view text) {
    if (EqualsNoCase(text, "TRUE"))
        return true;
    if (EqualsNoCase(text, "FALSE"))
        return false;
    if (!IsSignedDecimal(text))
        return std::nullopt;
    return text.find_first_not_of("+-0") != std::string_view::npos;
}

std::string InvalidInteger(const std::string& text) {
    return "\"" + text + "\" is an invalid integer";
}

std::string InvalidBoolean(const std::string& text) {
    return "\"" + text + "\" is not a valid boolean value";
}

bool HasUtf8Signature(std::string_view data) {
    return data.substr(0, 3) == SI_UTF8_SIGNATURE;
}

// A file that holds what SimpleIni would drop at the next save, refused when it is read (and
// so when it is saved), so that a save never loses a part of the file it did not understand.
class UnkeptContent : public FileError {
  public:
    using FileError::FileError;
};

bool IsIniBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimIniBlanks(std::string_view text) {
    while (!text.empty() && IsIniBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsIniBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsIniComment(std::string_view line) {
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// The lines of an INI text (its UTF-8 signature left out), each ended by "\r\n", "\n" or
// "\r" as SimpleIni reads them.
std::vector<std::string_view> IniLines(std::string_view text) {
    if (HasUtf8Signature(text))
        text.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end;
        if (at < text.size())
            at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

// Why a save would lose a part of the INI text, naming its line; nothing when SimpleIni keeps
// it all. SimpleIni holds the document as C strings, so it ends at a NUL byte; it skips a line
// that is neither a section, a key nor a comment, and text after a section's "]"; and it drops
// the comment above a section that it merges into one of the same name further up. (Comments
// below the last key it drops too, but WriteSettings puts those back: see TrailingComments.)
std::optional<std::string> WhatASaveWouldDrop(std::string_view text) {
    const std::vector<std::string_view> lines = IniLines(text);
    std::set<std::string> sections;
    bool commentAbove = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = "line " + std::to_string(i + 1);
        if (lines[i].find('\0') != std::string_view::npos)
            return line + " holds a NUL byte";
        const std::string_view body = TrimIniBlanks(lines[i]);
        if (body.empty())
            continue;
        if (IsIniComment(body)) {
            commentAbove = true;
            continue;
        }
        if (body.front() == '[') {
            const std::size_t close = body.find(']');
            if (close == std::string_view::npos)
                return line + " opens a section without closing it with \"]\"";
            if (!TrimIniBlanks(body.substr(close + 1)).empty())
                return line + " holds text after the \"]\" of its section";
            // Section names are compared without regard to ASCII case, as SimpleIni does.
            const std::string name = AsciiUpper(TrimIniBlanks(body.substr(1, close - 1)));
            if (!sections.insert(name).second && commentAbove)
                return "the comment above " + line +
                       " would be lost, since that line repeats a section met further up";
            commentAbove = false;
            continue;
        }
        const std::size_t equals = body.find('=');
        if (equals == std::string_view::npos)
            return line + " is neither a section, a key nor a comment";
        if (equals == 0)
            return line + " has no key before its \"=\"";
        if (sections.empty())
            sections.insert(""); // keys above the first section form a section without a name
        commentAbove = false;
    }
    return std::nullopt;
}

// The comments below the last section or key of the INI text, with the blank lines among
// them, ended by SimpleIni's line ends; empty when there are none. SimpleIni keeps a comment
// only with the entry below it (or at the very top, as the file's own comment), so a save puts
// these back after what SimpleIni writes.
std::string TrailingComments(std::string_view text) {
    const std::vector<std::string_view> lines = IniLines(text);
    // The file's own comment: the lines from the first on that start with a comment sign.
    std::size_t from = 0;
    while (from < lines.size() && IsIniComment(lines[from]))
        ++from;
    for (std::size_t i = lines.size(); i > from; --i) {
        const std::string_view body = TrimIniBlanks(lines[i - 1]);
        if (!body.empty() && !IsIniComment(body)) {
            from = i;
            break;
        }
    }
    std::size_t to = lines.size();
    while (to > from && TrimIniBlanks(lines[to - 1]).empty())
        --to;
    std::string out;
    for (std::size_t i = from; i < to; ++i)
        out.append(lines[i]).append(SI_NEWLINE_A);
    return out;
}

// An INI document that keeps key order, comments, and keys and sections it does not know.
// Keys that occur twice in a section all stay; the first one is the one read.
// Reads the file into ini; returns the bytes it held.
std::string LoadIni(const std::string& path, CSimpleIniA& ini, bool& hadSignature) {
    ini.SetUnicode(true);
    ini.SetMultiKey(true);
    ini.SetSpaces(false);
    // Only a regular file of a sane size: a settings file linked to /dev/zero or to a FIFO
    // must not hang the start or fill the memory.
    std::string data = ReadWholeFile(path, kMaxConfigFileBytes);
    hadSignature = HasUtf8Signature(data);
    if (const auto dropped = WhatASaveWouldDrop(data))
        throw UnkeptContent(path, *dropped + "; the file is left as it is, neither read nor saved, "
                                             "until that line is mended");
    if (ini.LoadData(data) < 0)
        throw FileError(path, "the settings could not be parsed");
    return data;
}

// The file that a save replaces: the target of a link rather than the link itself, so
// that a linked settings file stays linked. A link that leads to something other than a
// regular file (a device such as /dev/null, which some use to keep a program from saving)
// is not saved through at all.
std::string SaveTarget(const std::string& path) {
    std::error_code ec;
    const auto native = ToPath(path);
    std::string target = path;
    if (std::filesystem::is_symlink(native, ec)) {
        const auto resolved = std::filesystem::canonical(native, ec);
        if (ec)
            throw FileError(path, "the settings were not saved: the link leads nowhere");
        target = PathToUtf8(resolved);
    }
    if (!FileExists(target))
        throw FileError(path, "the settings were not saved: " + target + " is not a regular file");
    return target;
}

// Writes bytes to a new file beside target and moves it over target, so that a full disk
// or another failure leaves the old file whole; the new file keeps the old one's permissions
// and, where allowed, its owner (as every output that replaces a file does). Raises FileError.
void ReplaceFileContents(const std::string& target, const std::string& bytes) {
    OutputFile file;
    file.Create(target);
    file.Stream().Write(bytes.data(), bytes.size());
    // The new contents reach the disk before the rename makes them the file, whether or not
    // the jobs' outputs wait for the disk.
    file.Stream().Sync();
    file.MarkFlushed();
    file.Commit();
}

// Whether something that is not a folder has the settings file's name. One that cannot
// be read (a FIFO, a link that leads nowhere) is found all the same, so that reading it says
// why rather than the program ending without a word.
bool SettingsFileThere(const std::string& path) {
    return PathExists(path) && !IsDirectory(path);
}

} // namespace

bool CanWriteToDirectory(const std::string& folder) {
    if (folder.empty())
        return false;
    const std::string path = IncludeTrailingDelimiter(folder) + kWriteTestName;
    // Creating the file replaces a link or a FIFO under its name rather than following it,
    // so the test never empties a file elsewhere nor waits for a reader.
    bool created = false;
    bool ok = false;
    try {
        File file(path, File::Mode::Create);
        created = true;
        const std::string lines = std::string("Hello") + kTextLineEnd + "World" + kTextLineEnd;
        file.Write(lines.data(), lines.size());
        file.Close();
        ok = true;
    } catch (const std::exception&) {
        // Any failure simply means the folder cannot be used.
    }
    // Also after a failed write, so that no half-written test file stays behind.
    if (created)
        DeleteFileQuietly(path);
    return ok;
}

std::optional<std::string> FindSettingsFolder(const std::string& fileName,
                                              const std::string& programFolder,
                                              const std::string& perUserFolder) {
    // An empty folder text would name the working folder; it names no candidate here.
    if (!programFolder.empty()) {
        const std::string folder = IncludeTrailingDelimiter(programFolder);
        if (SettingsFileThere(folder + fileName)) {
            if (CanWriteToDirectory(folder))
                return folder;
            return std::nullopt;
        }
    }
    if (perUserFolder.empty())
        return std::nullopt;
    const std::string folder = IncludeTrailingDelimiter(perUserFolder);
    // The file is looked for first, so that a folder without one sees no write test.
    if (SettingsFileThere(folder + fileName) && CanWriteToDirectory(folder))
        return folder;
    return std::nullopt;
}

std::string PerUserSettingsFolder() {
    const std::string base = UserDataFolder();
    if (base.empty())
        return {};
    return base + "Trevo" + kPathDelimiter;
}

ReadSettingsResult ReadSettings(const std::string& path, Settings& inOut) {
    ReadSettingsResult result;
    CSimpleIniA ini;
    bool hadSignature = false;
    try {
        LoadIni(path, ini, hadSignature);
    } catch (const UnkeptContent& e) {
        // Shown like a value that does not convert: the file is there, but needs mending.
        result.ok = false;
        result.error = e.what();
        return result;
    } catch (const FileError& e) {
        result.ok = false;
        result.unreadable = true;
        result.error = e.what();
        return result;
    }

    for (const auto& [name, field] : kFolderKeys) {
        const char* stored = ini.GetValue(kFoldersSection, name);
        if (stored != nullptr)
            inOut.*field = stored;
    }

    for (const KeySpec& key : kKeys) {
        const char* stored = ini.GetValue(kSection, key.name);
        if (key.present != nullptr) {
            // A window key has no usable value when missing: "0" would put the window far
            // off the screen, so the value it has stays.
            if (stored == nullptr)
                continue;
            result.windowKeysPresent.*key.present = true;
        }
        const std::string text = stored != nullptr ? stored : "0";

        if (const auto* flag = std::get_if<bool Settings::*>(&key.field)) {
            const auto value = ParseBool(text);
            if (!value) {
                result.ok = false;
                result.error = InvalidBoolean(text);
                return result;
            }
            inOut.** flag = *value;
            continue;
        }

        const auto number = std::get<std::int32_t Settings::*>(key.field);
        const auto value = ParseInt32(text);
        if (!value) {
            result.ok = false;
            result.error = InvalidInteger(text);
            return result;
        }
        const std::int64_t plain = std::int64_t{*value} - key.offset;
        if (plain < std::numeric_limits<std::int32_t>::min()) {
            // Only a window key can leave the 32-bit range, by its offset.
            result.ok = false;
            result.error = "\"" + text + "\" is out of range";
            return result;
        }
        inOut.*number = static_cast<std::int32_t>(plain);
    }
    return result;
}

void WriteSettings(const std::string& path, const Settings& settings) {
    // The file is never created here: a missing one fails to open for reading.
    CSimpleIniA ini;
    bool hadSignature = false;
    const std::string before = LoadIni(path, ini, hadSignature);

    for (const KeySpec& key : kKeys) {
        std::string text;
        if (const auto* flag = std::get_if<bool Settings::*>(&key.field)) {
            text = settings.**flag ? "-1" : "0";
        } else {
            // A window value so large that value + offset leaves the 32-bit range would be
            // unreadable next time; it is stored at the largest readable value instead.
            std::int64_t stored =
                std::int64_t{settings.*std::get<std::int32_t Settings::*>(key.field)} + key.offset;
            if (stored > std::numeric_limits<std::int32_t>::max())
                stored = std::numeric_limits<std::int32_t>::max();
            text = std::to_string(stored);
        }
        // Replacing keeps the key's place and comment; a key the file lacks is appended.
        if (ini.SetValue(kSection, key.name, text.c_str(), nullptr, true) < 0)
            throw FileError(path, "the settings could not be stored");
    }
    for (const auto& [name, field] : kFolderKeys) {
        const std::string& folder = settings.*field;
        if (StorableFolder(folder) &&
            ini.SetValue(kFoldersSection, name, folder.c_str(), nullptr, true) < 0)
            throw FileError(path, "the settings could not be stored");
    }

    std::string bytes;
    if (ini.Save(bytes, hadSignature) < 0)
        throw FileError(path, "the settings could not be stored");
    bytes += TrailingComments(before);
    // A file that already says all this is left alone: replacing it costs a write to the
    // disk (and a wait for it) at every close, for nothing.
    if (bytes == before)
        return;
    ReplaceFileContents(SaveTarget(path), bytes);
}

LoadSettingsResult LoadSettings(const std::string& fileName, const std::string& programFolder,
                                const std::string& perUserFolder, Settings& inOut) {
    LoadSettingsResult result;
    const auto folder = FindSettingsFolder(fileName, programFolder, perUserFolder);
    if (!folder)
        return result;
    result.found = true;
    const ReadSettingsResult read = ReadSettings(*folder + fileName, inOut);
    result.error = read.error;
    result.unreadable = read.unreadable;
    result.windowKeysPresent = read.windowKeysPresent;
    return result;
}

bool SaveSettings(const std::string& fileName, const std::string& programFolder,
                  const std::string& perUserFolder, const Settings& settings) {
    const auto folder = FindSettingsFolder(fileName, programFolder, perUserFolder);
    if (!folder)
        return false;
    WriteSettings(*folder + fileName, settings);
    return true;
}

} // namespace trevo
