/*
 * Builds the texts that tie the two file types to the program on freedesktop systems, and takes a
 * desktop id back out of the text of a mimeapps.list. The edit cuts the input into lines, marks
 * some as dropped or replaced, and joins the rest with the line ends they had. The lines are views
 * into the caller's text, so that text must stay alive until the edit returns. No state is kept
 * between calls.
 */
#include "desktop/freedesktop_entries.h"

#include <vector>

namespace trevo {
namespace {

bool IsReservedInExec(char c) {
    // The reserved characters of an Exec argument; control characters are quoted too, so
    // that a tab or line end in a path stays inside its argument.
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
    // pass the "< 0x20" test and force needless quotes.
    return kReserved.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20;
}

// The escapes of a string value in a desktop entry, which readers undo before the quoting.
std::string EscapeStringValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        // Each character is escaped in a single pass, so the backslashes added for "\n" or "\t"
        // are not doubled again.
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Content and terminator put together give back the input bytes, which is how untouched lines
// survive the edit exactly. Only the replacement owns its text.
struct Line {
    std::string_view content;    // without the line end
    std::string_view terminator; // "\n", "\r\n" or "" for a last line without one
    bool keep = true;
    std::string replacement; // when not empty: the new content
};

// "a\r\nb" gives "a" with "\r\n" and "b" with "". A final line end adds no extra empty line, and
// empty text gives no lines.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        std::string_view terminator;
        if (end == std::string_view::npos) {
            text = {};
        } else {
            terminator = text.substr(end, 1);
            // Only a "\r" directly before the "\n" belongs to the line end; one elsewhere stays in
            // the content.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
                terminator = text.substr(end - 1, 2);
            }
            text.remove_prefix(end + 1);
        }
        lines.push_back({line, terminator, true, {}});
    }
    return lines;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool IsBlank(const Line& line) {
    return Trim(line.content).empty();
}

// The bracket must be the first character, so an indented "[" does not start a group.
bool IsHeader(const Line& line) {
    return !line.content.empty() && line.content.front() == '[';
}

// Takes desktopId out of a "type=a.desktop;b.desktop;" line of the given type: the line goes
// when nothing else is left, and otherwise keeps the other entries in their order. Answers
// whether the line named desktopId at all.
bool RemoveFromDefaultLine(Line& line, std::string_view mimeType, std::string_view desktopId) {
    const std::size_t equals = line.content.find('=');
    if (equals == std::string_view::npos || Trim(line.content.substr(0, equals)) != mimeType)
        return false;
    const std::string_view value = line.content.substr(equals + 1);
    std::vector<std::string_view> kept;
    bool found = false;
    std::string_view rest = value;
    while (!rest.empty()) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view entry = rest.substr(0, semicolon);
        rest =
            semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
        // Repeated mentions of the id all go, and so do empty entries such as the one in "a;;b".
        if (Trim(entry) == desktopId)
            found = true;
        else if (!Trim(entry).empty())
            kept.push_back(Trim(entry));
    }
    // Without a match the line is left alone, so its odd spacing or empty entries are not tidied.
    if (!found)
        return false;
    if (kept.empty()) {
        line.keep = false;
        return true;
    }
    // The key and the spaces around "=" stay as they were written.
    std::string out(line.content.substr(0, equals + 1));
    const std::size_t valueStart = value.find_first_not_of(" \t");
    out += value.substr(0, valueStart == std::string_view::npos ? 0 : valueStart);
    for (const std::string_view entry : kept) {
        out += entry;
        out += ';';
    }
    // The last ";" is kept only if the value had one: "t=a.desktop;trevo.desktop" becomes
    // "t=a.desktop", while "t=trevo.desktop;a.desktop;" becomes "t=a.desktop;".
    if (Trim(value).back() != ';')
        out.pop_back();
    line.replacement = out;
    return true;
}

} // namespace

std::string TrevoMimePackage() {
    // The raw string opens right before "<?xml" because an XML declaration must be the very first
    // text. The type names are spelled out here and must match kLofiMimeType and kLofxMimeType,
    // which the desktop entry uses.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-trevo-lofi">
    <comment>Trevo index of joined files</comment>
    <icon name="application-x-trevo-lofi"/>
    <glob pattern="*.lofi"/>
  </mime-type>
  <mime-type type="application/x-trevo-lofx">
    <comment>Trevo joined files with their index</comment>
    <icon name="application-x-trevo-lofx"/>
    <glob pattern="*.lofx"/>
  </mime-type>
</mime-info>
)";
}

std::string DesktopExecArgument(std::string_view argument) {
    // An empty argument needs quotes too, or it would vanish from the command line.
    bool quote = argument.empty();
    for (const char c : argument)
        quote = quote || IsReservedInExec(c);
    std::string out;
    if (quote)
        out += '"';
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    if (quote)
        out += '"';
    // The file escapes come last because readers undo them first. The path a\b is quoted as "a\\b"
    // and then written with four backslashes.
    return EscapeStringValue(out);
}

// The "%f" is added after the path has been escaped, so it remains a field code for the opened
// file, while a "%" in the path is doubled.
std::string TrevoDesktopEntry(const std::string& programPath) {
    // NoDisplay: the entry exists to open the two types; the program is started from its
    // own folder, not from the menu.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Trevo\n"
           "Comment=Join, extract and split files\n"
           "Exec=" +
           DesktopExecArgument(programPath) +
           " loadlofi %f\n"
           "Icon=application-x-trevo-lofx\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=" +
           kLofiMimeType + ";" + kLofxMimeType + ";\n";
}

MimeAppsEdit RemoveDefaultApplication(std::string_view mimeAppsText,
                                      const std::vector<std::string_view>& mimeTypes,
                                      std::string_view desktopId) {
    std::vector<Line> lines = SplitLines(mimeAppsText);
    bool changed = false;
    for (std::size_t header = 0; header < lines.size(); ++header) {
        if (!IsHeader(lines[header]) || Trim(lines[header].content) != "[Default Applications]")
            continue;
        std::size_t end = header + 1;
        while (end < lines.size() && !IsHeader(lines[end]))
            ++end;
        bool removedHere = false;
        // The call stands left of "||" so that it runs even after an earlier removal. A line
        // already dropped or replaced is skipped, since its content still shows the old entries.
        for (std::size_t i = header + 1; i < end; ++i)
            for (const std::string_view mimeType : mimeTypes)
                if (lines[i].keep && lines[i].replacement.empty())
                    removedHere =
                        RemoveFromDefaultLine(lines[i], mimeType, desktopId) || removedHere;
        changed = changed || removedHere;
        // Starting from removedHere keeps a group that was already empty before the edit. A
        // comment line counts as content and keeps its group as well.
        bool empty = removedHere;
        for (std::size_t i = header + 1; i < end && empty; ++i)
            empty = !lines[i].keep || IsBlank(lines[i]);
        if (empty) {
            for (std::size_t i = header; i < end; ++i)
                lines[i].keep = false;
            // Only the last group also takes the blank lines above it: "[A]\nx=y\n\n[Default
            // Applications]\nt=trevo.desktop\n" ends as "[A]\nx=y\n".
            for (std::size_t i = header; end == lines.size() && i > 0 && IsBlank(lines[i - 1]); --i)
                lines[i - 1].keep = false;
        }
        // The loop's own increment then lands on the next header.
        header = end - 1;
    }

    MimeAppsEdit edit;
    edit.changed = changed;
    if (!changed) {
        edit.text = std::string(mimeAppsText);
        return edit;
    }
    // Starts true, so a file whose lines were all dropped also counts as having nothing left.
    edit.nothingLeft = true;
    for (const Line& line : lines) {
        if (!line.keep)
            continue;
        edit.text += line.replacement.empty() ? std::string(line.content) : line.replacement;
        edit.text += line.terminator;
        edit.nothingLeft = edit.nothingLeft && IsBlank(line);
    }
    return edit;
}

} // namespace trevo
