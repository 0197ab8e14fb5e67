#include "text/translation.h"

#include "platform/file_io.h"
#include "platform/platform_text.h"
#include "text/languages.h"
#include "text/po_catalogue.h"
#include "text/texts.h"

#include <array>
#include <exception>
#include <vector>

namespace trevo {
namespace {

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

std::optional<std::string_view> LanguageCode(int index) {
    if (index < 0 || index >= kLanguageCount)
        return std::nullopt;
    return kLanguages[static_cast<std::size_t>(index)].Code;
}

std::string CataloguePath(std::string_view programFolder, std::string_view code,
                          std::string_view name) {
    std::string path(programFolder);
    path += "lang";
    path += kPathDelimiter;
    path += name;
    path += ".";
    path += code;
    path += ".po";
    return path;
}

std::optional<std::string> LoadTranslation(std::string_view unit, const std::string& path) {
    if (!PathExists(path) || IsDirectory(path))
        return std::nullopt;
    std::string bytes;
    try {
        // Only a regular file of a sane size: a FIFO or a device would hang or flood the start.
        bytes = ReadWholeFile(path, kMaxConfigFileBytes);
    } catch (const std::exception& e) {
        // Half a catalogue would leave the window in two languages: nothing changes.
        return std::string(e.what());
    }
    const std::vector<PoEntry> catalogue = ParsePoCatalogue(bytes);

    // The unit's strings only, in table order; the names are in lower case.
    const std::string prefix = AsciiLower(unit) + ".";
    std::vector<Rs> ids;
    std::vector<ResourceDefault> defaults;
    const auto strings = ResourceStrings();
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::string_view name = strings[i].name;
        if (name.starts_with(prefix)) {
            ids.push_back(static_cast<Rs>(i));
            defaults.push_back({name, strings[i].english});
        }
    }
    std::vector<std::string> values = TranslateStrings(catalogue, defaults);
    for (std::size_t i = 0; i < ids.size(); ++i)
        SetTr(ids[i], std::move(values[i]));
    return std::nullopt;
}

} // namespace trevo
