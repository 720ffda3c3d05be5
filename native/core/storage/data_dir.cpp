#include "storage/data_dir.h"

#include "config/identity.h"

#include <system_error>

namespace velmora {

Result<std::filesystem::path> make_data_dir(const std::filesystem::path& user_data_dir) {
    const std::filesystem::path dir = user_data_dir / config::IDENTIFIER;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories reports no error for an existing directory, and an error for a file
    // in the way; check the result anyway, a race could leave anything there.
    if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(dir, ec))
        return fail("cannot create " + dir.string() + ": not a directory");
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    if (ec) return fail("cannot make " + dir.string() + " private: " + ec.message());
    return dir;
}

} // namespace velmora
