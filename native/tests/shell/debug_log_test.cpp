/*
 * Checks that debug() logs through GLib under the domain Velmora and shows only when
 * G_MESSAGES_DEBUG asks for it. The fixture installs a log writer that asks GLib whether it would
 * drop each message and records the rest, and the test changes the variable between calls.
 */
#include "debug_log.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace velmora::shell {
namespace {

// What GLib's default writer would write, domain and message, while a test runs: it drops what
// G_MESSAGES_DEBUG does not ask for.
class Written : public testing::Test {
protected:
    void SetUp() override {
        // GLib accepts a writer function only once per program, which holds while one test uses
        // this fixture.
        g_log_set_writer_func(
            [](GLogLevelFlags level, const GLogField* fields, gsize count,
               gpointer data) noexcept -> GLogWriterOutput {
                std::string domain, message;
                for (gsize i = 0; i < count; ++i) {
                    const std::string key = fields[i].key;
                    const auto* value = static_cast<const char*>(fields[i].value);
                    // Only these two fields are read as C strings; others need not hold text.
                    if (key == "GLIB_DOMAIN") domain = value;
                    if (key == "MESSAGE") message = value;
                }
                if (!g_log_writer_default_would_drop(level, domain.c_str()))
                    static_cast<std::vector<std::string>*>(data)->push_back(domain + ": " +
                                                                            message);
                // Returned for dropped messages too, or GLib would pass them to its fallback
                // writer.
                return G_LOG_WRITER_HANDLED;
            },
            &written_, nullptr);
    }
    void TearDown() override { unsetenv("G_MESSAGES_DEBUG"); }

    // Static because the writer stays installed after the test object is gone and keeps this
    // address.
    static std::vector<std::string> written_;
};
std::vector<std::string> Written::written_;

TEST_F(Written, ADebugMessageShowsOnlyWhenGMessagesDebugNamesTheDomain) {
    // Clears a value inherited from the environment, which could let the first message through.
    unsetenv("G_MESSAGES_DEBUG");
    debug("the hand-off of mailto:a@b: no handler");
    setenv("G_MESSAGES_DEBUG", "Other", 1);
    debug("not for this domain");
    EXPECT_TRUE(written_.empty());

    // The variable holds domains separated by spaces, so Velmora counts in second place too.
    setenv("G_MESSAGES_DEBUG", "GLib Velmora", 1);
    debug("the reload: the window \"main\" is gone");
    setenv("G_MESSAGES_DEBUG", "all", 1);
    // The percent sign must arrive as text and not be read as a format.
    debug("100 % shown");
    EXPECT_EQ(written_,
              (std::vector<std::string>{"Velmora: the reload: the window \"main\" is gone",
                                        "Velmora: 100 % shown"}));
}

} // namespace
} // namespace velmora::shell
