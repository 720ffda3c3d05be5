/*
 * Checks the two readers that turn a desktop setting, a number or a string, into a ColorScheme,
 * and dark_style, which combines that scheme with the toolkit's own flag.
 */
#include "view/color_scheme.h"

#include <gtest/gtest.h>

namespace velmora::view {
namespace {

TEST(ColorScheme, ThePortalsValues) {
    EXPECT_EQ(portal_color_scheme(0), ColorScheme::no_preference);
    EXPECT_EQ(portal_color_scheme(1), ColorScheme::dark);
    EXPECT_EQ(portal_color_scheme(2), ColorScheme::light);
    // A number without a meaning of its own falls back to no_preference, just as 0 does.
    EXPECT_EQ(portal_color_scheme(3), ColorScheme::no_preference);
}

TEST(ColorScheme, GnomesValues) {
    EXPECT_EQ(gsettings_color_scheme("default"), ColorScheme::no_preference);
    EXPECT_EQ(gsettings_color_scheme("prefer-dark"), ColorScheme::dark);
    EXPECT_EQ(gsettings_color_scheme("prefer-light"), ColorScheme::light);
    // Matching is case-sensitive, so this spelling counts as unknown.
    EXPECT_EQ(gsettings_color_scheme("Prefer-Dark"), ColorScheme::no_preference);
    EXPECT_EQ(gsettings_color_scheme(""), ColorScheme::no_preference);
}

TEST(ColorScheme, APreferenceWinsOverTheToolkitsOwnSettingAndNoneKeepsIt) {
    for (const bool toolkit : {false, true}) {
        EXPECT_TRUE(dark_style(ColorScheme::dark, toolkit));
        EXPECT_FALSE(dark_style(ColorScheme::light, toolkit));
        // Without a preference the flag passes through unchanged, which takes both flag values to
        // prove.
        EXPECT_EQ(dark_style(ColorScheme::no_preference, toolkit), toolkit);
    }
}

} // namespace
} // namespace velmora::view
