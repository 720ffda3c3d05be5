#include "single_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace velmora::shell {
namespace {

namespace fs = std::filesystem;

// GLib reads XDG_RUNTIME_DIR once, so every test of this program shares one runtime folder and
// uses an identifier of its own.
class SingleInstanceTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        runtime_ = fs::temp_directory_path() /
                   ("velmora-runtime-" + std::to_string(std::random_device{}()));
        fs::create_directories(runtime_);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(runtime_, ec);
    }
    std::string identifier() const {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '.'); // a parameterised test's name
        return "test." + name;
    }
    // Runs the default main context until `done` or about two seconds have passed.
    static void iterate_until(const bool& done) {
        for (int i = 0; i < 200 && !done; ++i) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            if (!done) g_usleep(10000);
        }
    }
    static fs::path runtime_;
};

fs::path SingleInstanceTest::runtime_;

TEST_F(SingleInstanceTest, TheFirstStartHoldsTheLockAndALaterOneDoesNot) {
    auto first = SingleInstance::claim(identifier());
    auto second = SingleInstance::claim(identifier());
    EXPECT_TRUE(first->primary());
    EXPECT_FALSE(second->primary());
}

TEST_F(SingleInstanceTest, OtherIdentifiersDoNotShareTheLock) {
    auto mine = SingleInstance::claim(identifier());
    auto other = SingleInstance::claim(identifier() + ".other");
    EXPECT_TRUE(mine->primary());
    EXPECT_TRUE(other->primary());
}

TEST_F(SingleInstanceTest, TheLockIsFreeOnceItsHolderHasEnded) {
    SingleInstance::claim(identifier()).reset();
    EXPECT_TRUE(SingleInstance::claim(identifier())->primary());
}

TEST_F(SingleInstanceTest, AHandOverReachesTheHolderOncePerLaterStart) {
    auto holder = SingleInstance::claim(identifier());
    int handovers = 0;
    bool done = false;
    holder->listen([&] { done = ++handovers == 2; });
    SingleInstance::claim(identifier())->hand_over();
    SingleInstance::claim(identifier())->hand_over();
    iterate_until(done);
    EXPECT_EQ(handovers, 2);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedHolderIsReplaced) {
    const fs::path socket = runtime_ / (identifier() + ".sock");
    std::ofstream(socket) << "left behind";
    auto holder = SingleInstance::claim(identifier());
    ASSERT_TRUE(holder->primary());
    bool done = false;
    holder->listen([&] { done = true; });
    EXPECT_TRUE(fs::is_socket(socket));
    EXPECT_EQ(fs::status(socket).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    SingleInstance::claim(identifier())->hand_over();
    iterate_until(done);
    EXPECT_TRUE(done);
}

TEST_F(SingleInstanceTest, HandingOverWithNobodyListeningGivesUpAndSaysSo) {
    auto holder = SingleInstance::claim(identifier()); // holds the lock, never listens
    EXPECT_FALSE(SingleInstance::claim(identifier())->hand_over());
}

// The data directory's lock decides on its own: a start whose runtime folder differs (so that
// the runtime lock is free to it) is still no first start while another process holds the data
// directory, and two data directories do not exclude each other.
struct DataLockCase {
    const char* name;
    bool other_runtime_folder; // the later start's runtime lock is free to it
    bool same_data_dir;
    bool later_is_primary;
};

class DataDirectoryLock : public SingleInstanceTest,
                          public testing::WithParamInterface<DataLockCase> {};

TEST_P(DataDirectoryLock, DecidesWithTheRuntimeLock) {
    const fs::path a = runtime_ / (identifier() + ".a"), b = runtime_ / (identifier() + ".b");
    fs::create_directories(a);
    fs::create_directories(b);
    auto first = SingleInstance::claim(identifier(), a);
    ASSERT_TRUE(first->primary());
    // A runtime folder of its own shows as an identifier of its own: the lock's file differs.
    const std::string later_identifier =
        GetParam().other_runtime_folder ? identifier() + ".elsewhere" : identifier();
    auto later = SingleInstance::claim(later_identifier, GetParam().same_data_dir ? a : b);
    EXPECT_EQ(later->primary(), GetParam().later_is_primary);
    EXPECT_TRUE(fs::exists(a / "instance.lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataDirectoryLock,
    testing::Values(DataLockCase{"same_runtime_folder_same_data", false, true, false},
                    DataLockCase{"other_runtime_folder_same_data", true, true, false},
                    DataLockCase{"same_runtime_folder_other_data", false, false, false},
                    DataLockCase{"other_runtime_folder_other_data", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SingleInstanceTest, TheDataDirectoryLockIsFreeOnceItsHolderHasEnded) {
    const fs::path data = runtime_ / (identifier() + ".data");
    fs::create_directories(data);
    SingleInstance::claim(identifier(), data).reset();
    EXPECT_TRUE(SingleInstance::claim(identifier() + ".elsewhere", data)->primary());
}

} // namespace
} // namespace velmora::shell
