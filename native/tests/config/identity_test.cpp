/*
 * Checks that only plain three-number versions parse, and that the base content security policy is
 * exactly the expected text.
 */
#include "config/csp.h"
#include "config/identity.h"
#include "config/site.h"

#include <gtest/gtest.h>

namespace velmora::config {
namespace {

TEST(Identity, SemverParserRefusesWhatIsNotMajorMinorPatch) {
    for (std::string_view bad :
         {"1.0", "1.0.0-rc1", "1.0.0+b", "01.0.0", "1..0", "a.b.c", "", "1.0.0."}) {
        // Declared inside the loop so that nothing a refused text may have written carries over to
        // the next one.
        SemanticVersion v;
        EXPECT_FALSE(parse_semver(bad, v)) << bad;
    }
    SemanticVersion v;
    ASSERT_TRUE(parse_semver("10.20.30", v));
    EXPECT_EQ(v, (SemanticVersion{10, 20, 30}));
}

TEST(ContentSecurityPolicy, FiveDirectivesInOrder) {
    EXPECT_EQ(content_security_policy(),
              "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
              "connect-src 'self' " +
                  std::string(SITE));
}

} // namespace
} // namespace velmora::config
