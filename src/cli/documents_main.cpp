// Makes trevo-cli's manual page and bash completion at build time from the command line's
// own tables (DefineCommandLine), so that they list exactly the commands and options that
// --help lists, and the exit statuses of the core's table:
//   trevo-cli-documents man TEMPLATE OUTPUT    fills @PROJECT_VERSION@, @SYNOPSIS@,
//                                              @OPTIONS@ and @EXIT_STATUS@ in TEMPLATE
//   trevo-cli-documents completion OUTPUT      the bash completion
#include "app/exit_status.h"
#include "command_line_app.h"
#include "text/version.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace trevo;
using namespace trevo::cli;

// Text as groff shows it literally: backslashes and hyphens escaped, no request at the
// start of a line.
std::string Roff(const std::string& text) {
    // The text must be one line, since only its very first character is guarded. For example "-C"
    // becomes "\-C", and ".lofi" becomes "\&.lofi", where \& prints nothing but keeps groff from
    // reading a request.
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out = "\\&" + out;
    return out;
}

// The empty filter asks CLI11 for all subcommands in the order of their definition. Calling
// get_subcommands() without an argument would give only the parsed ones, and this program never
// parses, so the list would be empty.
std::vector<const CLI::App*> Commands(const CLI::App& app) {
    std::vector<const CLI::App*> commands;
    for (const CLI::App* c : const_cast<CLI::App&>(app).get_subcommands({}))
        commands.push_back(c);
    return commands;
}

bool TakesValue(const CLI::Option* o) {
    return !o->get_type_name().empty();
}

// The names of an option, as given: "-q", "--quiet".
std::vector<std::string> Names(const CLI::Option* o) {
    // CLI11 keeps the names without dashes, so they are put back here. Short names come first,
    // which makes front() in Synopsis the short form where there is one. A purely positional
    // option gives an empty list.
    std::vector<std::string> names;
    for (const std::string& s : o->get_snames())
        names.push_back("-" + s);
    for (const std::string& l : o->get_lnames())
        names.push_back("--" + l);
    return names;
}

// Keeps the options whose nonpositional() differs from the argument: false gives those with
// dashes, the help flag among them, and true gives those such as SET and FILE.
std::vector<const CLI::Option*> Options(const CLI::App& command, bool positional) {
    std::vector<const CLI::Option*> options;
    for (const CLI::Option* o : command.get_options())
        if (o->nonpositional() != positional)
            options.push_back(o);
    return options;
}

std::string Synopsis(const CLI::App& app) {
    std::string text;
    for (const CLI::App* c : Commands(app)) {
        // Each entry begins with .br and a newline, the four characters that the return cuts from
        // the first.
        text += ".br\n\\fBtrevo\\-cli " + Roff(c->get_name()) + "\\fR";
        for (const CLI::Option* o : Options(*c, false)) {
            // Help is common to the commands and stands once, in the last line.
            if (o == c->get_help_ptr())
                continue;
            text += " [\\fB" + Roff(Names(o).front()) + "\\fR";
            if (TakesValue(o))
                text += " \\fI" + Roff(o->get_type_name()) + "\\fR";
            text += "]";
        }
        for (const CLI::Option* o : Options(*c, true)) {
            text += " \\fI" + Roff(o->get_name(true)) + "\\fR";
            // An option bound to a vector, as join's FILE is, accepts many items and gets the
            // dots.
            if (o->get_items_expected_max() > 1)
                text += "...";
        }
        text += "\n";
    }
    text += ".br\n\\fBtrevo\\-cli\\fR \\fB\\-\\-version\\fR | \\fB\\-\\-help\\fR\n";
    return text.substr(4); // no break before the first line
}

void OptionEntries(std::string& text, const CLI::App& command) {
    for (const CLI::Option* o : Options(command, true))
        text += ".TP\n.I " + Roff(o->get_name(true)) + "\n" + Roff(o->get_description()) + "\n";
    for (const CLI::Option* o : Options(command, false)) {
        // .BR sets its arguments in bold and roman by turns, so names must fall on the odd places
        // and separators or the value on the even ones. For -C,--directory the line is .BR \-C ",
        // " \-\-directory " \fIFOLDER\fR"; the quotes keep the spaces inside one argument.
        text += ".TP\n.BR";
        const std::vector<std::string> names = Names(o);
        for (std::size_t i = 0; i < names.size(); ++i)
            text += (i == 0 ? " " : " \", \" ") + Roff(names[i]);
        if (TakesValue(o))
            text += " \" \\fI" + Roff(o->get_type_name()) + "\\fR\"";
        text += "\n" + Roff(o->get_description()) + "\n";
    }
}

std::string OptionsSection(const CLI::App& app) {
    std::string text = ".SS trevo\\-cli\n";
    OptionEntries(text, app);
    for (const CLI::App* c : Commands(app)) {
        text +=
            ".SS trevo\\-cli " + Roff(c->get_name()) + "\n" + Roff(c->get_description()) + ".\n";
        OptionEntries(text, *c);
    }
    return text;
}

std::string ExitStatusSection() {
    std::string text;
    for (const ExitStatusRow& row : kExitStatusTable)
        text += ".TP\n.B " + std::to_string(row.Status) + "\n" + Roff(row.Meaning) + ".\n";
    return text;
}

// The search goes on behind the inserted value, so a value that contains its own placeholder
// cannot loop for ever. The placeholder must not be empty, as find would then match at every
// position.
void Replace(std::string& text, const std::string& placeholder, const std::string& value) {
    for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos;) {
        text.replace(at, placeholder.size(), value);
        at += value.size();
    }
}

std::string Joined(const std::vector<std::string>& words, const char* between) {
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : between) + w;
    return text;
}

// What a command's positional argument completes to: the sets, the first parts, or files.
std::string PositionalCompletion(const CLI::App& command) {
    // The choice rests on the positional's name as the command declares it, so renaming SET or
    // FIRST_PART there drops its completion back to plain files.
    for (const CLI::Option* o : Options(command, true)) {
        const std::string name = o->get_name(true);
        if (name == "SET")
            return "_filedir '@(lofi|lofx|LOFI|LOFX)'";
        if (name == "FIRST_PART")
            return "_filedir '@(001|0001)'";
    }
    return "_filedir";
}

// Collects words and case branches from the commands, then writes the script around them. The
// script looks for a command among the words before the cursor; without one it offers commands and
// global options. Otherwise it completes the value of the previous option, then option names after
// a dash, and last the positional files.
std::string Completion(const CLI::App& app) {
    std::vector<std::string> commandNames, top, folderOptions, fileOptions, valueOptions;
    for (const CLI::Option* o : Options(app, false))
        for (const std::string& n : Names(o))
            top.push_back(n);
    std::string optionCases, fileCases;
    for (const CLI::App* c : Commands(app)) {
        commandNames.push_back(c->get_name());
        std::vector<std::string> names;
        for (const CLI::Option* o : Options(*c, false)) {
            for (const std::string& n : Names(o)) {
                names.push_back(n);
                if (!TakesValue(o))
                    continue;
                // The type name picks the completion: FOLDER gives folders, NAME gives files, and
                // anything else gives no suggestions. The three lists are shared by all commands,
                // so an option name has to take the same kind of value wherever it is used.
                std::vector<std::string>& kind = o->get_type_name() == "FOLDER" ? folderOptions
                                                 : o->get_type_name() == "NAME" ? fileOptions
                                                                                : valueOptions;
                // An option that several commands have is listed once.
                bool known = false;
                for (const std::string& k : kind)
                    known = known || k == n;
                if (!known)
                    kind.push_back(n);
            }
        }
        optionCases +=
            "            " + c->get_name() + ") options=\"" + Joined(names, " ") + "\" ;;\n";
        fileCases += "        " + c->get_name() + ") " + PositionalCompletion(*c) + " ;;\n";
    }
    std::string text =
        "# bash completion for trevo-cli                                  -*- shell-script -*-\n"
        "# Made by the build from trevo-cli's own command line: the commands, their options,\n"
        "# and file names where a command takes files (sets for list, verify and extract;\n"
        "# first parts for rejoin; folders after an option that takes a folder).\n\n"
        "_trevo_cli()\n{\n"
        "    local cur prev words cword\n"
        "    _init_completion || return\n\n"
        "    local commands=\"" +
        Joined(commandNames, " ") +
        "\"\n\n"
        "    local command=\"\" i\n"
        "    for ((i = 1; i < cword; i++)); do\n"
        "        case ${words[i]} in\n"
        "            " +
        Joined(commandNames, "|") +
        ") command=${words[i]}; break ;;\n"
        "        esac\n"
        "    done\n\n"
        "    if [[ -z $command ]]; then\n"
        "        COMPREPLY=($(compgen -W \"$commands " +
        Joined(top, " ") +
        "\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n\n"
        "    case $prev in\n";
    // A group is written only when it has names, since a case branch without a pattern would be a
    // syntax error in bash.
    if (!folderOptions.empty())
        text += "        " + Joined(folderOptions, "|") + ")\n            _filedir -d\n" +
                "            return ;;\n";
    if (!fileOptions.empty())
        text += "        " + Joined(fileOptions, "|") + ")\n            _filedir\n" +
                "            return ;;\n";
    if (!valueOptions.empty())
        text += "        " + Joined(valueOptions, "|") + ")\n            return ;;\n";
    text += "    esac\n\n"
            "    if [[ $cur == -* ]]; then\n"
            "        local options\n"
            "        case $command in\n" +
            optionCases +
            "        esac\n"
            "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
            "        return\n"
            "    fi\n\n"
            "    case $command in\n" +
            fileCases +
            "    esac\n"
            "} &&\n"
            "    complete -F _trevo_cli trevo-cli\n\n"
            "# ex: filetype=sh\n";
    return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the newlines as they are on Windows too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a full disk shows in the stream's state here; left to the
    // destructor, the failure would go unseen.
    out.close();
    if (!out) {
        std::cerr << "trevo-cli-documents: cannot write " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "trevo-cli"};
    CommandContext context;
    DefineCommandLine(app, context);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "man") {
        std::ifstream in(args[1], std::ios::binary);
        std::stringstream template_;
        template_ << in.rdbuf();
        if (!in) {
            std::cerr << "trevo-cli-documents: cannot read " << args[1] << "\n";
            return 1;
        }
        std::string text = template_.str();
        Replace(text, "@PROJECT_VERSION@", kProgramVersion);
        // The generated sections end with a newline of their own, so the placeholder's is replaced
        // too, and the placeholder must end its line. @PROJECT_VERSION@ can stand within a line
        // and keeps what follows it.
        Replace(text, "@SYNOPSIS@\n", Synopsis(app));
        Replace(text, "@OPTIONS@\n", OptionsSection(app));
        Replace(text, "@EXIT_STATUS@\n", ExitStatusSection());
        return WriteFile(args[2], text) ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == "completion")
        return WriteFile(args[1], Completion(app)) ? 0 : 1;
    std::cerr << "usage: trevo-cli-documents man TEMPLATE OUTPUT | completion OUTPUT\n";
    return 2;
}
