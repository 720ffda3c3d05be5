#pragma once
// Unrecoverable failures: the message goes to the standard error stream and the process ends
// at once, without unwinding.

#include <string_view>

namespace velmora {

[[noreturn]] void die(std::string_view message);

} // namespace velmora
