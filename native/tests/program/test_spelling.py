"""Spell-checking in a store page's text field, in the languages of the user's locale, with the
suggestions in the field's context menu."""

import unittest

from harness.menus import popups
from harness.program import ProgramTest, wait_until

# A text area at a known place that reports its value at every change and where it is.
FIELD_PAGE = """<!doctype html><meta charset="utf-8"><title>request</title>
<script src="/__t.js"></script>
<style>body { margin: 0 } textarea { position: absolute; left: 20px; top: 20px;
  width: 600px; height: 120px; font: 24px/1.2 sans-serif; padding: 0; border: 1px solid }</style>
<textarea id="t" autofocus spellcheck="true"></textarea>
<script>
const t = document.getElementById('t');
t.addEventListener('input', () => report('value', { value: t.value }));
addEventListener('load', () => { t.focus(); report('load', { height: String(innerHeight) }); });
</script>"""


class Spelling(ProgramTest):

    def typed_and_corrected(self, lang, correction=None):
        """Types a misspelt word into the field, opens the context menu on it and takes its
        first item; returns the field's value after that: once it is `correction`, or, with
        none, after the time a correction would take to reach the page."""
        self.sb.page("store.test", "/workspace", FIELD_PAGE)
        p = self.program(LANG=lang, LANGUAGE="")
        wid = p.window()
        load = self.sb.wait_probe("the field", ev="load", path="/workspace")
        self.sb.x.keys(wid, *"recieve", "space", apart_ms=30)
        self.sb.wait_probe("the typed word", ev="value", value="recieve ")
        # The word starts at the field's left edge; the web view lies below the menu bar.
        offset = self.sb.x.size(wid)[1] - int(load["height"])
        self.sb.x.click(wid, 50, 34 + offset, button=3)
        wait_until("the context menu", lambda: popups(self.sb, p.pid))
        self.sb.x.keys(None, "Down", "Return")
        wait_until("the menu to close", lambda: not popups(self.sb, p.pid))
        if correction:
            self.sb.wait_probe("the corrected word", ev="value", value=correction)
        else:
            self.settle()   # the time a correction, which must not come, would take
        return self.sb.probes(ev="value")[-1]["value"]

    def test_a_misspelt_word_gets_a_suggestion_in_the_context_menu(self):
        self.assertEqual(self.typed_and_corrected("en_US.UTF-8", "receive "), "receive ")

    def test_without_a_language_there_is_no_suggestion(self):
        # The C locale names no language: the menu's first item is no correction.
        self.assertNotEqual(self.typed_and_corrected("C.UTF-8"), "receive ")


if __name__ == "__main__":
    unittest.main()
