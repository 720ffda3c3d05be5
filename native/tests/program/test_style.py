"""The desktop's dark style, from the settings portal or else GNOME's setting, followed while
the program runs: the menu bar and the program's own pages turn dark and light again without a
restart."""

import unittest

from harness.pictures import dark_pixels, picture
from harness.program import ProgramTest, wait_until

DARK_BACKGROUND = "#101113"   # the offline page's background in its dark style


class StyleTest(ProgramTest):
    """Reads the style the window is drawn in."""

    def menu_bar_is_dark(self, wid):
        """Whether most of the menu bar's strip (the window's top 20 pixels) is dark."""
        width = self.sb.x.size(wid)[0]
        shot = picture(self.sb, wid, self.sb.root / "window.png")
        return dark_pixels(self.sb, shot, (0, 0, width, 20)) > width * 20 * 0.6

    def page_is_dark(self, wid):
        return self.pixels_of_colour(wid, DARK_BACKGROUND) > 200_000


class DarkStyle(StyleTest):

    def test_the_portals_switch_turns_the_menu_and_the_pages_dark_and_back(self):
        self.sb.start_settings_portal(color_scheme=0)
        p, wid = self.start_on_the_saved_catalog()   # drawn in its light style
        self.assertEqual(self.pixels_of_colour(wid, DARK_BACKGROUND), 0)
        self.assertFalse(self.menu_bar_is_dark(wid))

        self.sb.set_color_scheme(1)   # prefer dark
        wait_until("the saved catalog drawn dark", lambda: self.page_is_dark(wid))
        wait_until("the menu bar drawn dark", lambda: self.menu_bar_is_dark(wid))

        self.sb.set_color_scheme(2)   # prefer light
        wait_until("the saved catalog drawn light",
                   lambda: self.pixels_of_colour(wid, DARK_BACKGROUND) == 0)
        wait_until("the menu bar drawn light", lambda: not self.menu_bar_is_dark(wid))
        self.assertTrue(p.running())

    def test_a_start_with_the_desktop_dark_is_dark_from_the_first_page(self):
        self.sb.start_settings_portal(color_scheme=1)
        self.sb.stop_store()
        p = self.program()
        wid = p.window()
        wait_until("the start page drawn dark", lambda: self.page_is_dark(wid))
        self.assertTrue(self.menu_bar_is_dark(wid))


class DarkStyleFromGnomeSettings(StyleTest):
    """Without a settings portal, GNOME's own setting, here in GLib's keyfile backend."""

    def test_gnomes_color_scheme_is_followed_while_running(self):
        env = {"GSETTINGS_BACKEND": "keyfile"}
        p, wid = self.start_on_the_saved_catalog(**env)
        self.assertEqual(self.pixels_of_colour(wid, DARK_BACKGROUND), 0)
        self.sb.run(["gsettings", "set", "org.gnome.desktop.interface", "color-scheme",
                     "prefer-dark"], env=self.sb.env(**env))
        wait_until("the saved catalog drawn dark", lambda: self.page_is_dark(wid))
        self.sb.run(["gsettings", "set", "org.gnome.desktop.interface", "color-scheme",
                     "default"], env=self.sb.env(**env))
        wait_until("the saved catalog drawn light again",
                   lambda: self.pixels_of_colour(wid, DARK_BACKGROUND) == 0)


if __name__ == "__main__":
    unittest.main()
