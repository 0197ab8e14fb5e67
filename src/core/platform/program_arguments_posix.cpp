/*
 * Copies the argc entries of argv, argument 0 first, into owned strings.
 */
#include "platform/program_arguments.h"

namespace trevo {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace trevo
