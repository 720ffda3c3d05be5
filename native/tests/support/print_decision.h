#pragma once
// A navigation decision as test failures show it: "hand_off(https://example.com/)".

#include "policy/navigation.h"

#include <ostream>

namespace velmora::policy {

inline void PrintTo(const Decision& d, std::ostream* out) {
    static const char* const names[] = {"stay",   "load",       "hand_off",
                                        "cancel", "show_error", "find_out_why"};
    *out << names[static_cast<int>(d.action)] << '(' << d.url << ')';
}

} // namespace velmora::policy
