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
    // A folder whose mode cannot be changed (a read-only file system, another owner) is used as
    // it is: the program starts and shows what it can read, its files are 0600 whenever they
    // can be written, and each failed save is told (app/save_notice.h).
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    return dir;
}

} // namespace velmora
