#include "split/rejoin_scripts.h"

#include "split/part_manifest.h"
#include "split/split_engine.h"

#include <cctype>

namespace trevo {
namespace {

// Parts named on one line of a script: far below the command-line limits of both systems
// (cmd.exe takes 8191 characters; a name takes at most 255 bytes plus its number).
constexpr std::int64_t kPartsPerShLine = 64;
constexpr std::size_t kBatLineBudget = 3000;

// The number part of a part's name among partCount parts (".001", ".0001").
std::string PartSuffix(std::int64_t number, std::int64_t partCount) {
    return SplitPartName("", number, PartNumberWidth(partCount));
}

std::string Lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name inside double quotes of a batch file: "%" doubled, since cmd expands variables
// inside quotes too; everything else between quotes is taken as it is, delayed expansion
// ("!") being off.
std::string BatQuoted(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out + "\"";
}

// The same without the quotes, for a name that is put together with a folder inside quotes.
std::string BatEscaped(std::string_view name) {
    const std::string quoted = BatQuoted(name);
    return quoted.substr(1, quoted.size() - 2);
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

std::string PosixRejoinScriptPath(std::string_view partsFolder, std::string_view wholeName) {
    return std::string(partsFolder) + std::string(wholeName) + ".join.sh";
}

std::string WindowsRejoinScriptPath(std::string_view partsFolder, std::string_view wholeName) {
    return std::string(partsFolder) + std::string(wholeName) + ".join.bat";
}

std::string ShellQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string PosixRejoinScript(std::string_view wholeName, std::int64_t partCount) {
    // The name appears once, in single quotes; every other use is "$whole" inside double
    // quotes, which the shell never splits nor reads again.
    std::string s =
        "#!/bin/sh\n"
        "# Rebuilds a file from the parts trevo-cli split made of it, checks the parts and\n"
        "# the rebuilt file against its .md5 list when that lies beside them, and only then\n"
        "# gives the file its name. Needs only sh, mktemp, cp, cat, mv and md5sum; run it\n"
        "# from anywhere.\n"
        "set -e\n"
        "case $0 in */*) cd -- \"${0%/*}\" ;; esac\n"
        "whole=" +
        ShellQuoted(wholeName) +
        "\n"
        "# The parts go into a new file in a new folder of this one, so that a file of the\n"
        "# name stays as it is until the rebuild has passed its check. cp gives the rebuild\n"
        "# the first part's permissions, never wider ones.\n"
        "folder=$(mktemp -d ./.trevo-join.XXXXXX)\n"
        "temporary=$folder/file\n"
        "trap 'rm -rf -- \"$folder\"' EXIT\n"
        "trap 'exit 130' INT TERM\n";
    if (partCount < 1)
        s += ": >\"$temporary\"\n";
    else
        s += "cp -- \"$whole" + PartSuffix(1, partCount) + "\" \"$temporary\"\n";
    for (std::int64_t first = 2; first <= partCount; first += kPartsPerShLine) {
        s += "cat --";
        for (std::int64_t i = first; i < first + kPartsPerShLine && i <= partCount; ++i)
            s += " \"$whole" + PartSuffix(i, partCount) + "\"";
        s += " >>\"$temporary\"\n";
    }
    // The list's line for the file itself names a file that is not there yet: md5sum -c
    // checks every other line (the parts), and that one is checked against the rebuild.
    const std::string listed = ManifestName(wholeName);
    s +=
        "if [ -f \"$whole.md5\" ]; then\n"
        "    # md5sum -c checks the parts' lines; the file's own line is checked against the\n"
        "    # rebuild, which does not have the name yet.\n"
        "    listed=" +
        (listed == wholeName ? std::string("$whole") : ShellQuoted(listed)) +
        "\n"
        "    if [ \"$listed\" = \"$whole\" ]; then shown=$whole; else shown=\"\\\\$listed\"; fi\n"
        "    cr=$(printf '\\r')\n"
        "    nl='\n'\n"
        "    others= found= expected=\n"
        "    while IFS= read -r line || [ -n \"$line\" ]; do\n"
        "        entry=${line%\"$cr\"}\n"
        "        name=$whole\n"
        "        case $entry in \\\\*) entry=${entry#?} name=$listed ;; esac\n"
        "        rest=${entry#????????????????????????????????}\n"
        "        case $rest in\n"
        "        \"  $name\" | \" *$name\") found=1 expected=${entry%\"$rest\"} ;;\n"
        "        *) others=$others$line$nl ;;\n"
        "        esac\n"
        "    done <\"$whole.md5\"\n"
        "    status=0\n"
        "    if [ -n \"$others\" ]; then\n"
        "        printf '%s' \"$others\" | md5sum -c || status=1\n"
        "    fi\n"
        "    if [ -n \"$found\" ]; then\n"
        "        if printf '%s  %s\\n' \"$expected\" \"$temporary\" | md5sum -c >/dev/null 2>&1; "
        "then\n"
        "            printf '%s: OK\\n' \"$shown\"\n"
        "        else\n"
        "            printf '%s: FAILED\\n' \"$shown\"\n"
        "            status=1\n"
        "        fi\n"
        "    fi\n"
        "    if [ \"$status\" != 0 ]; then\n"
        "        printf '%s\\n' \"The rebuilt file does not match $whole.md5; $whole is left as it "
        "was.\" >&2\n"
        "        exit 1\n"
        "    fi\n"
        "else\n"
        "    printf '%s\\n' \"$whole.md5 is not here: the parts and the rebuilt file are not "
        "checked.\" >&2\n"
        "fi\n"
        "mv -f -- \"$temporary\" \"$whole\"\n";
    return s;
}

std::optional<std::string> WindowsRejoinScript(std::string_view wholeName, std::int64_t partCount,
                                               std::string_view wholeHash) {
    for (const char c : wholeName)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    const std::string whole = BatQuoted(wholeName);
    // The whole file in the output folder: "%trevo_out%NAME" (the folder is empty for the
    // parts' own folder, the current one once the script has gone there).
    const std::string target = "\"%trevo_out%" + BatEscaped(wholeName) + "\"";
    const std::string temporary = "\"%trevo_out%%trevo_temporary%\"";
    std::string s =
        "@echo off\r\n"
        "rem Rebuilds a file from the parts trevo-cli split made of it, checks its MD5 with\r\n"
        "rem certutil and only then gives it its name: a file of that name stays as it is\r\n"
        "rem until the rebuild has passed. Run it from anywhere; an optional argument names\r\n"
        "rem the folder to rebuild in (by default the one of the parts and this file).\r\n"
        "setlocal EnableExtensions DisableDelayedExpansion\r\n"
        "set \"trevo_status=1\"\r\n"
        "set \"trevo_pushed=\"\r\n"
        "set \"trevo_temporary=\"\r\n"
        "set \"trevo_out=\"\r\n"
        // Made absolute before the script changes folder: a relative folder is the caller's.
        "if not \"%~1\"==\"\" set \"trevo_out=%~f1\"\r\n"
        "if defined trevo_out if not \"%trevo_out:~-1%\"==\"\\\" set "
        "\"trevo_out=%trevo_out%\\\"\r\n"
        // Explorer runs a batch file as cmd /c with the file's path; a console or another script
        // gives a command line without /c or without this file's name. Only a window that
        // closes at the end waits for a key, so that OK or FAILED can be read. The command line
        // is only ever expanded late (!...!), after cmd has split the line, so that its quotes
        // cannot end a quoted word early.
        "set \"trevo_self=%~nx0\"\r\n"
        "set \"trevo_pause=\"\r\n"
        "setlocal EnableDelayedExpansion\r\n"
        "set \"trevo_line=!cmdcmdline!\"\r\n"
        "if not defined trevo_line goto trevo_console\r\n"
        "set \"trevo_cut=!trevo_line:/c=!\"\r\n"
        "if /i \"!trevo_cut!\"==\"!trevo_line!\" goto trevo_console\r\n"
        "for %%s in (\"!trevo_self!\") do set \"trevo_cut=!trevo_line:%%~s=!\"\r\n"
        "if /i \"!trevo_cut!\"==\"!trevo_line!\" goto trevo_console\r\n"
        "endlocal\r\n"
        "set \"trevo_pause=1\"\r\n"
        "goto trevo_started\r\n"
        ":trevo_console\r\n"
        "endlocal\r\n"
        ":trevo_started\r\n"
        // pushd also takes a \\server\share folder (it maps a drive letter for it). "(call )"
        // clears the error level, which pushd sets only when it fails.
        "(call )\r\n"
        "pushd \"%~dp0.\"\r\n"
        "if errorlevel 1 goto nofolder\r\n"
        "set \"trevo_pushed=1\"\r\n"
        "if not exist \"%trevo_out%.\" goto nooutput\r\n";
    const bool utf8 = !IsAscii(wholeName);
    if (utf8) {
        // This file is UTF-8; cmd reads the lines after chcp in that code page.
        s += "for /f \"tokens=2 delims=:.\" %%c in ('chcp') do set \"trevo_cp=%%c\"\r\n"
             "chcp 65001 >nul\r\n";
    }
    // The rebuild goes to a new temporary of a plain ASCII name in the output folder, so that
    // certutil is given a name that no code page or quoting can change.
    s += ":pick\r\n"
         "set \"trevo_temporary=trevo-join-%RANDOM%%RANDOM%.tmp\"\r\n"
         "if exist " +
         temporary + " goto pick\r\n";
    // The first line makes the temporary from the first parts; each further line appends to
    // it (copy without a destination stores the sum under the first name).
    std::string line = "copy /b /y " + BatQuoted(std::string(wholeName) + PartSuffix(1, partCount));
    bool first = true;
    for (std::int64_t i = 2; i <= partCount + 1; ++i) {
        const bool end = i > partCount;
        const std::string part =
            end ? "" : BatQuoted(std::string(wholeName) + PartSuffix(i, partCount));
        if (end || line.size() + part.size() + 3 > kBatLineBudget) {
            s += line + (first ? " " + temporary : "") +
                 " >nul\r\n"
                 "if errorlevel 1 goto failed\r\n";
            first = false;
            line = "copy /b /y " + temporary;
        }
        if (!end)
            line += " + " + part;
    }
    const std::string hash = Lowercase(wholeHash);
    // Older Windows print the digest in pairs of digits with spaces between.
    std::string spaced;
    for (std::size_t i = 0; i < hash.size(); i += 2)
        spaced += (i ? " " : "") + hash.substr(i, 2);
    // The rebuild passes only when one line that certutil prints is the digest itself: a
    // certutil that prints nothing, or an error, fails it, whatever its exit status says.
    s += "set \"trevo_match=\"\r\n"
         "(call )\r\n"
         "pushd \"%trevo_out%.\"\r\n"
         "if errorlevel 1 goto failed\r\n"
         "for /f \"delims=\" %%h in ('certutil -hashfile %trevo_temporary% MD5 2^>nul') do (\r\n"
         "    if /i \"%%h\"==\"" +
         hash +
         "\" set \"trevo_match=1\"\r\n"
         "    if /i \"%%h\"==\"" +
         spaced +
         "\" set \"trevo_match=1\"\r\n"
         ")\r\n"
         "popd\r\n"
         "if not defined trevo_match goto badhash\r\n"
         "move /y " +
         temporary + " " + target +
         " >nul\r\n"
         "if errorlevel 1 goto failed\r\n"
         "if exist " +
         temporary +
         " goto failed\r\n"
         "set \"trevo_temporary=\"\r\n"
         "echo " +
         whole +
         ": OK\r\n"
         "set \"trevo_status=0\"\r\n"
         "goto end\r\n"
         ":badhash\r\n"
         "echo " +
         whole + ": FAILED (its MD5 is not " + hash + "); " + target +
         " is left as it was.\r\n"
         "goto end\r\n"
         ":nofolder\r\n"
         "echo The folder of the parts, \"%~dp0\", cannot be opened.\r\n"
         "goto end\r\n"
         ":nooutput\r\n"
         "echo The folder \"%trevo_out%\" does not exist.\r\n"
         "goto end\r\n"
         ":failed\r\n"
         "echo Rebuilding " +
         whole + " failed; " + target +
         " is left as it was.\r\n"
         ":end\r\n"
         "if defined trevo_temporary if exist " +
         temporary + " del /f /q " + temporary +
         "\r\n"
         "if defined trevo_pushed popd\r\n";
    if (utf8)
        s += "if defined trevo_cp chcp %trevo_cp% >nul\r\n";
    s += "if defined trevo_pause pause\r\n"
         "exit /b %trevo_status%\r\n";
    return s;
}

} // namespace trevo
