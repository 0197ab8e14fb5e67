#pragma once
// The program's command-line arguments as UTF-8 text, the encoding of every path in the
// program. On Windows they are read as UTF-16 from the system (the narrow argv of a
// Windows program holds them in the ANSI code page, where a name outside it is lost);
// elsewhere they are argv's bytes as they are.

#include <string>
#include <vector>

namespace trevo {

// argument 0 is the program's own path, as the system gives it.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The arguments as a C argv (its pointers point into arguments, which must outlive it),
// with a null pointer after the last, for code that takes argc and argv.
std::vector<char*> ArgvOf(std::vector<std::string>& arguments);

} // namespace trevo
