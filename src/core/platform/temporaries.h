#pragma once
// The temporaries of unfinished outputs, and what becomes of them when a job does not end
// normally. A temporary's name tells whose it is: ".<name>.trevo-h<host>p<pid>s<start>-XXXXXX",
// the host, the process number and the process's start time. A job that writes into a
// folder first removes the temporaries there of processes of this host that have ended (a
// kill, a power cut, a crash), and never those of a process that still runs. While a
// temporary has a name, it is also kept in a list that a forced end of the program (a
// signal handler) removes without allocating or locking, however many there are.

#include <string>
#include <string_view>

namespace trevo {

// The middle part of this process's temporaries' names: "h<8 hex digits>p<pid>s<start>".
std::string TemporaryOwnerTag();

// The owner part of a temporary's file name, or empty when the name is no temporary of this
// program with an owner (an older one, a backup, a journal, any other file).
std::string_view OwnerTagOf(std::string_view fileName);

// The start of the file name of owner's temporary for finalName, to which six random
// letters or digits are added: "." + as much of finalName as the length limit leaves room
// for + ".trevo-<owner>-".
std::string TemporaryNameStem(std::string_view finalName, std::string_view owner);

// Whether temporaryName is a name this program gives a temporary of finalName (of any owner).
bool IsTemporaryNameOf(std::string_view temporaryName, std::string_view finalName);

// Removes the temporaries in folder whose owner is a process of this host that has ended.
// Quietly does nothing where the folder cannot be listed or a process's state is unknown.
void RemoveTemporariesOfEndedProcesses(const std::string& folder);

// Keeps path in the list of named temporaries; answers a slot for ForgetTemporary, or -1 when
// the memory for it cannot be had (the temporary is then only removed by the owner or a
// later job in its folder).
int RememberTemporary(const std::string& path) noexcept;
void ForgetTemporary(int slot) noexcept;
// Removes every temporary in the list. Safe inside a signal handler.
void RemoveRememberedTemporaries() noexcept;

} // namespace trevo
