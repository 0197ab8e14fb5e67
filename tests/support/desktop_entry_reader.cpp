/*
 * Looks up a key's raw value in a desktop entry's text and, separately, turns a raw Exec value
 * into arguments. ParseExec works in three passes whose order matters: string escapes, then
 * quoting and splitting, then percent signs. A value from DesktopEntryValue can go straight into
 * ParseExec, as neither escapes nor quotes have been touched.
 */
#include "desktop_entry_reader.h"

#include <map>

namespace trevo::test {

std::optional<std::string> DesktopEntryValue(const std::string& text, const std::string& key) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // On a last line without a newline, end is npos and substr stops at the end of the text.
        const std::string line = text.substr(start, end - start);
        // The "=" is part of the match, so looking for Name passes over a line such as Name[de]=.
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> ParseExec(const std::string& value) {
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            unescaped += value[i];
            continue;
        }
        const char next = value[++i];
        const std::map<char, char> escapes = {
            {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        if (auto e = escapes.find(next); e != escapes.end()) {
            unescaped += e->second;
        } else {
            // Other escapes keep their backslash, because the quoting pass below still needs it,
            // for example in \" within quotes.
            unescaped += '\\';
            unescaped += next;
        }
    }
    std::vector<std::string> args;
    std::string current;
    // inArgument is kept apart from current so that a quoted empty string "" still counts as an
    // argument, while a run of spaces adds none.
    bool inArgument = false, quoted = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (quoted) {
            // Within quotes a backslash makes the next character literal; outside them it is an
            // ordinary character.
            if (c == '\\' && i + 1 < unescaped.size()) {
                current += unescaped[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == ' ') {
            if (inArgument)
                args.push_back(current);
            current.clear();
            inArgument = false;
        } else if (c == '"') {
            quoted = inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        args.push_back(current);
    for (std::string& arg : args) {
        std::string literal;
        for (std::size_t i = 0; i < arg.size(); ++i) {
            literal += arg[i];
            // Skipping the second sign of a pair keeps it from starting another pair: "%%%%"
            // becomes "%%", and "%f" is left alone.
            if (arg[i] == '%' && i + 1 < arg.size() && arg[i + 1] == '%')
                ++i;
        }
        arg = literal;
    }
    return args;
}

} // namespace trevo::test
