/*
 * Compares the whole policy string, so a directive added, dropped, reordered or respaced fails,
 * and SITE must be the last source listed.
 */
#include "config/csp.h"
#include "config/identity.h"
#include "config/site.h"

#include <gtest/gtest.h>

namespace velmora::config {
namespace {

TEST(ContentSecurityPolicy, FiveDirectivesInOrder) {
    EXPECT_EQ(content_security_policy(),
              "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
              "connect-src 'self' " +
                  std::string(SITE));
}

} // namespace
} // namespace velmora::config
