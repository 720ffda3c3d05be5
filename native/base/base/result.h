#pragma once
// Errors are values in the core: a failure is a text that names what went wrong.

#include <expected>
#include <string>

namespace velmora {

template <class T> using Result = std::expected<T, std::string>;
using Status = std::expected<void, std::string>;

inline std::unexpected<std::string> fail(std::string text) {
    return std::unexpected(std::move(text));
}

} // namespace velmora
