#pragma once
// The developer profile: packages/ui/brand/developer.json, embedded at build time.

#include "base/result.h"

#include <string>
#include <string_view>

namespace velmora::config {

struct Developer {
    std::string name;
    std::string title;
    std::string portfolio;
    bool operator==(const Developer&) const = default;
};

// Parses a profile document: an object whose "name", "title" and "portfolio" each occur
// exactly once as strings; every other member is skipped.
Result<Developer> parse_developer(std::string_view json);

// Reads the embedded profile afresh. A profile that does not parse is a defect of the build:
// the process ends at once with "packages/ui/brand/developer: " and the parser's description.
Developer read_developer();
// The same, for a given document (the embedded one in the program).
Developer read_developer(std::string_view json);

} // namespace velmora::config
