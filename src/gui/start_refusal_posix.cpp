/*
 * Puts the reason on standard error, whoever started the program.
 */
#include "start_refusal.h"

#include <cstdio>

namespace trevo {

void TellStartRefusal(const std::string& text, bool) {
    std::fprintf(stderr, "Trevo: %s\n", text.c_str());
}

} // namespace trevo
