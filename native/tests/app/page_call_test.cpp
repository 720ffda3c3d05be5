/*
 * Follows a command from a page through answer_page_call with a fake platform and a recording
 * handler. The window must carry the right label and its address must share an origin with the
 * calling document; then the policy decides whether that origin may use the command, and last the
 * handler runs. The tests tell these stages apart by the error text and by whether the handler was
 * reached, since a refusal must happen before any command takes effect.
 */
#include "app/page_call.h"

#include "support/fake_platform.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct Call {
    const char* name;
    const char* window_url;   // what the window shows now
    const char* document_url; // what the calling document reports
    const char* command;
    bool reaches_handler;
    // "stale" marks a refusal by the sender check, the command's own name one by the policy.
    const char* error_part; // the rejection contains this; nullptr: answered
};

class PageCallChecks : public testing::TestWithParam<Call> {};

TEST_P(PageCallChecks, PassSenderThenPolicyThenHandler) {
    const auto& c = GetParam();
    fake::FakePlatform platform;
    auto& window = platform.add_window("main", c.window_url);
    AppState state("/nonexistent", nullptr, {});
    std::vector<std::string> handled;
    // Records each invocation before deciding on an answer, so a call that wrongly gets through is
    // noticed even if its result is an error.
    CommandHandler handler = [&](std::string_view name, std::string_view args, Window& caller,
                                 AppState&, Platform&) -> std::optional<Result<std::string>> {
        handled.push_back(std::string(name) + " " + std::string(args) + " " + caller.label());
        if (name == "app_version") return Result<std::string>("\"1.0.0\"");
        return std::nullopt;
    };

    auto answer = answer_page_call({c.command, "{\"x\":1}", c.document_url}, window, &state,
                                   platform, handler);
    // A granted call runs exactly once. For "store_page" the record reads app_version {"x":1}
    // main, which shows that name, arguments and calling window arrive unchanged.
    EXPECT_EQ(handled.size(), c.reaches_handler ? 1u : 0u);
    if (c.reaches_handler) {
        EXPECT_EQ(handled.front(), std::string(c.command) + " {\"x\":1} main");
    }
    if (!c.error_part) {
        ASSERT_TRUE(answer) << answer.error();
        // The quotes belong to the expected text: the handler's JSON is passed on as it is,
        // neither unwrapped nor quoted again.
        EXPECT_EQ(*answer, "\"1.0.0\"");
    } else {
        ASSERT_FALSE(answer);
        EXPECT_NE(answer.error().find(c.error_part), std::string::npos) << answer.error();
    }
}

// Origins are compared, not whole addresses, so the added "?offline" in "local_page" does no harm.
// Equal text is not enough either: about:blank has an opaque origin, which matches nothing, itself
// included. In the last three cases the origins agree and the policy refuses, once because command
// names are case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageCallChecks,
    testing::Values(Call{"store_page", "https://store.test/workspace",
                         "https://store.test/workspace", "app_version", true, nullptr},
                    Call{"local_page", "velmora://app/index.html",
                         "velmora://app/index.html?offline", "app_version", true, nullptr},
                    Call{"document_left_for_another_origin", "velmora://app/index.html?offline",
                         "https://store.test/workspace", "app_version", false, "stale"},
                    Call{"window_moved_on_to_another_site", "https://other.test/",
                         "https://store.test/cart", "app_version", false, "stale"},
                    Call{"local_scheme_with_another_host", "velmora://app/index.html",
                         "velmora://evil/index.html", "app_version", false, "stale"},
                    Call{"unparsable_document_address", "https://store.test/", "not a url",
                         "app_version", false, "stale"},
                    Call{"opaque_origin", "about:blank", "about:blank", "app_version", false,
                         "stale"},
                    Call{"store_page_asks_for_the_catalog", "https://store.test/cart",
                         "https://store.test/cart", "cached_products", false, "cached_products"},
                    Call{"foreign_page", "https://other.test/", "https://other.test/",
                         "app_version", false, "app_version"},
                    Call{"name_in_other_case", "https://store.test/", "https://store.test/",
                         "App_Version", false, "App_Version"}),
    [](const auto& info) { return std::string(info.param.name); });

// The local page may ask for cached_products, which the table above shows refused to the store
// page. The call therefore gets past the policy, and the handler's nullopt has to become an error
// instead of an empty answer.
TEST(PageCall, AGrantedNameTheHandlerDoesNotKnowIsUnrecognised) {
    fake::FakePlatform platform;
    auto& window = platform.add_window("main", "velmora://app/index.html");
    AppState state("/nonexistent", nullptr, {});
    CommandHandler none = [](std::string_view, std::string_view, Window&, AppState&,
                             Platform&) -> std::optional<Result<std::string>> {
        return std::nullopt;
    };
    auto answer = answer_page_call({"cached_products", "{}", "velmora://app/index.html"}, window,
                                   &state, platform, none);
    ASSERT_FALSE(answer);
    // The full phrase matters here, because a policy refusal also contains the command's name.
    EXPECT_NE(answer.error().find("unrecognised command: cached_products"), std::string::npos);
}

// Origin and command would be granted to the window labelled "main"; the label "second" alone
// causes the refusal.
TEST(PageCall, ACallFromAnotherWindowIsRefused) {
    fake::FakePlatform platform;
    auto& window = platform.add_window("second", "https://store.test/");
    AppState state("/nonexistent", nullptr, {});
    bool ran = false;
    CommandHandler handler = [&](std::string_view, std::string_view, Window&, AppState&,
                                 Platform&) -> std::optional<Result<std::string>> {
        ran = true;
        // A successful answer, so the failure expected below cannot come from the handler.
        return Result<std::string>("null");
    };
    EXPECT_FALSE(answer_page_call({"app_version", "{}", "https://store.test/"}, window, &state,
                                  platform, handler));
    EXPECT_FALSE(ran);
}

// Everything about the call is acceptable except the null state. The handler takes AppState by
// reference, so the call has to be turned down before the pointer is dereferenced.
TEST(PageCall, BeforeTheStateIsRegisteredNothingRuns) {
    fake::FakePlatform platform;
    auto& window = platform.add_window("main", "https://store.test/");
    bool ran = false;
    CommandHandler handler = [&](std::string_view, std::string_view, Window&, AppState&,
                                 Platform&) -> std::optional<Result<std::string>> {
        ran = true;
        return Result<std::string>("null");
    };
    EXPECT_FALSE(answer_page_call({"app_version", "{}", "https://store.test/"}, window, nullptr,
                                  platform, handler));
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace velmora
