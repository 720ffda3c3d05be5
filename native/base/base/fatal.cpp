/*
 * Prints a last message to stderr and ends the process with status 1.
 */
#include "base/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace velmora {

void die(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace velmora
