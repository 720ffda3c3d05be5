"""Spell-checking in a store page's text field, in the languages of the user's locale, or in US
English where no dictionary of those is installed (the machine has only hunspell-en-us), with
the suggestions in the field's context menu. The dictionaries are loaded once a field that is
checked has the focus, or the context menu opens, not at start."""

import time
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


def dictionary_loaded(pid):
    """Whether the process has a spell-checking dictionary loaded (the machine's is hunspell's)."""
    with open(f"/proc/{pid}/maps", encoding="utf-8") as maps:
        return "libhunspell" in maps.read()


class Spelling(ProgramTest):

    def corrected_from_menu(self, p, wid, load, correction):
        """Opens the context menu on the word at the field's left edge and takes its first item;
        waits for the field's value to be `correction` (the wait fails when the menu's first
        item is no correction)."""
        # The word starts at the field's left edge; the web view lies below the menu bar.
        offset = self.sb.x.size(wid)[1] - int(load["height"])
        self.sb.x.click(wid, 50, 34 + offset, button=3)
        wait_until("the context menu", lambda: popups(self.sb, p.pid))
        self.sb.x.keys(None, "Down", "Return")
        wait_until("the menu to close", lambda: not popups(self.sb, p.pid))
        self.sb.wait_probe("the corrected word", ev="value", value=correction)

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
        self.corrected_from_menu(p, wid, load, correction)
        return self.sb.probes(ev="value")[-1]["value"]

    def start_on(self, page):
        self.sb.page("store.test", "/workspace", page)
        p = self.program(LANG="en_US.UTF-8", LANGUAGE="")
        wid = p.window()
        return p, wid, self.sb.wait_probe("the field", ev="load", path="/workspace")

    def test_the_dictionary_waits_for_a_field_that_is_checked(self):
        # A search field that is not checked has the focus, as on the saved catalog's page.
        p, wid, load = self.start_on(FIELD_PAGE.replace(" autofocus", "").replace(
            "t.focus();", "document.getElementById('s').focus();").replace(
            "</textarea>", "</textarea><input id=s spellcheck=false style='margin-top:200px'>"))
        self.sb.x.keys(wid, *"abc", apart_ms=30)
        time.sleep(1)
        self.assertFalse(dictionary_loaded(p.pid), "a dictionary loaded for an unchecked field")
        offset = self.sb.x.size(wid)[1] - int(load["height"])
        self.sb.x.click(wid, 300, 60 + offset)
        wait_until("the dictionary loaded", lambda: dictionary_loaded(p.pid))
        self.sb.x.keys(wid, *"recieve", "space", apart_ms=30)
        self.sb.wait_probe("the typed word", ev="value", value="recieve ")
        self.corrected_from_menu(p, wid, load, "receive ")

    def test_a_word_the_page_filled_in_gets_a_suggestion_at_the_first_click(self):
        # No field has the focus and no key came before the context menu: the click that opens
        # it loads the dictionary first.
        p, wid, load = self.start_on(FIELD_PAGE.replace(" autofocus", "").replace(
            "t.focus();", "t.value = 'recieve ';"))
        time.sleep(1)
        self.assertFalse(dictionary_loaded(p.pid), "a dictionary loaded before a field needed it")
        self.corrected_from_menu(p, wid, load, "receive ")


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
