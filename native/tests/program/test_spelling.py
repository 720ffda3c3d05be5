"""Spell-checking in a store page's text field, in the languages of the user's locale, or in US
English where no dictionary of those is installed (the machine has only hunspell-en-us), with
the suggestions in the field's context menu."""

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

    def typed_and_corrected(self, lang, correction):
        """Types a misspelt word into the field, opens the context menu on it and takes its
        first item; returns the field's value once it is `correction` (the wait fails when the
        menu's first item is no correction)."""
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
        self.sb.wait_probe("the corrected word", ev="value", value=correction)
        return self.sb.probes(ev="value")[-1]["value"]


# name: the locale a misspelt word gets its US English suggestion in
LOCALES = {
    "us_english": "en_US.UTF-8",
    "british_english_with_only_the_us_dictionary": "en_GB.UTF-8",
    "german_without_a_german_dictionary": "de_DE.UTF-8",
    "the_c_locale_which_names_no_language": "C.UTF-8",
}


def _corrected_in(lang):
    return lambda self: self.assertEqual(self.typed_and_corrected(lang, "receive "), "receive ")


for _name, _lang in LOCALES.items():
    setattr(Spelling, f"test_a_misspelt_word_gets_a_suggestion_{_name}", _corrected_in(_lang))


if __name__ == "__main__":
    unittest.main()
