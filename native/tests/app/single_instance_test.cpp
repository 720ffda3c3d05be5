#include "single_instance.h"

#include <gtest/gtest.h>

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
        return std::string("test.") + testing::UnitTest::GetInstance()->current_test_info()->name();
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

TEST_F(SingleInstanceTest, HandingOverWithNobodyListeningGivesUp) {
    auto holder = SingleInstance::claim(identifier()); // holds the lock, never listens
    const auto start = std::chrono::steady_clock::now();
    SingleInstance::claim(identifier())->hand_over();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::seconds(5));
}

} // namespace
} // namespace velmora::shell
