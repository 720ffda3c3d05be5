"""What a screen reader reads of the window: the application's name, the window's title and the
menu bar's menus, as people see them."""

import unittest

from harness import accessibility
from harness.program import ProgramTest, wait_until


class ScreenReader(ProgramTest):
    accessibility = True

    def test_the_application_its_window_and_its_menus_are_named_as_people_see_them(self):
        a11y = accessibility.start_bus(self.sb)
        p, wid = self.started(**a11y)
        app = wait_until("the program's widgets on the accessibility bus",
                         lambda: accessibility.tree(self.sb, a11y, p.pid))
        self.assertEqual((app["role"], app["name"]), ("application", "Velmora"))
        self.assertEqual([(w["role"], w["name"]) for w in app["children"]],
                         [("frame", "Velmora")])
        # The menus' letters are underlined, never shown as underscores.
        menus = accessibility.find(app, lambda node: node["role"] == "menu bar")[0]["children"]
        self.assertEqual([(m["role"], m["name"]) for m in menus],
                         [("menu", name) for name in
                          ("File", "Edit", "View", "Go", "Scanner", "Tools", "Help")])


if __name__ == "__main__":
    unittest.main()
