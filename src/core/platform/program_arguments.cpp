/*
 * Builds the pointer array in argument order; changing the strings or their vector afterwards can
 * invalidate its pointers.
 */
#include "platform/program_arguments.h"

namespace trevo {

std::vector<char*> ArgvOf(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

} // namespace trevo
