/*
 * Checks that make_data_dir returns the application's directory below the given base with mode
 * 0700, both when it creates it and when it finds it there with another mode, and that a file in
 * its place gives an error.
 */
#include "storage/data_dir.h"

#include "storage_support.h"

#include <sys/stat.h>

namespace velmora {
namespace {

namespace fs = std::filesystem;

using support::TempDir;
using support::write_text;

// The mask keeps the set-id and sticky bits as well, so a comparison with owner_all fails if one
// of them is set.
fs::perms mode_of(const fs::path& path) {
    return fs::status(path).permissions() & fs::perms::mask;
}

// The data directory is the user's alone, whatever the umask and whatever mode an earlier
// version or the user left on it.
struct ModeCase {
    const char* name;
    mode_t umask;
    std::optional<fs::perms> existing; // the directory is there already with this mode
};

class DataDirMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(DataDirMode, Is0700) {
    TempDir dir;
    const fs::path want = dir / "share" / "tech.velmora.desktop";
    if (GetParam().existing) {
        fs::create_directories(want);
        // Set explicitly, because the umask in force also narrows the mode create_directories
        // gives.
        fs::permissions(want, *GetParam().existing, fs::perm_options::replace);
    }
    // The umask belongs to the whole process, so it is restored before the first assertion that
    // could leave the test.
    const mode_t old_mask = ::umask(GetParam().umask);
    const auto made = make_data_dir(dir / "share");
    ::umask(old_mask);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, want);
    EXPECT_EQ(mode_of(want), fs::perms::owner_all);
}

// Under umask 0 nothing is masked away from a new directory, and the owner's missing write bit
// must be added, not just others' bits removed.
INSTANTIATE_TEST_SUITE_P(Cases, DataDirMode,
                         ::testing::Values(ModeCase{"new_under_umask_022", 022, std::nullopt},
                                           ModeCase{"new_under_umask_0", 0, std::nullopt},
                                           ModeCase{"existing_world_readable", 022, fs::perms::all},
                                           ModeCase{"existing_owner_read_only", 022,
                                                    fs::perms::owner_read | fs::perms::owner_exec}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataDir, AFileInItsPlaceIsAnErrorThatNamesIt) {
    TempDir dir;
    write_text(dir / "tech.velmora.desktop", "in the way");
    const auto made = make_data_dir(dir.path());
    ASSERT_FALSE(made);
    EXPECT_NE(made.error().find("tech.velmora.desktop"), std::string::npos) << made.error();
}

} // namespace
} // namespace velmora
