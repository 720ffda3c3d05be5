"""The text of the page in the window, or of the field that has the focus, as a user's Edit,
Select All and Copy take it, read from the clipboard (harness/gtk_helper.py); and the saved
catalog's rows in such a text."""

import json

from .sandbox import HERE, PYTHON, TIMEOUT, wait_until


def clipboard_text(sb):
    """The clipboard's text, or None when it holds none."""
    return json.loads(sb.run([PYTHON, str(HERE / "gtk_helper.py"), "read-clipboard"]).stdout
                      or "null")


def page_text(sb, wid, until=lambda text: True, what="the page's text",
              timeout=TIMEOUT):
    """The text of the page in the window, as Edit, Select All and Copy put it on the
    clipboard, once until(text) holds. A click on the page's blank right edge first takes the
    focus out of any field, so that Select All takes the whole page."""
    width, height = sb.x.size(wid)
    last = [None]

    def copied():
        sb.run([PYTHON, str(HERE / "gtk_helper.py"), "clear-clipboard"])
        sb.x.click(wid, width - 20, height - 20)   # which leaves the window active
        sb.x.keys(None, "ctrl+a", "ctrl+c")
        try:
            text = wait_until("the copied text", lambda: clipboard_text(sb), timeout=3)
        except AssertionError:
            return None   # nothing to copy yet, a page still loading: try again
        last[0] = text
        return text if until(text) else None

    try:
        return wait_until(what, copied, timeout=timeout, interval=0.5)
    except AssertionError as e:
        raise AssertionError(f"{e}; the page last read {last[0]!r}") from None


def focused_field_text(sb, wid, keys=()):
    """The text of the field that has the focus in the window once the keys are typed, as
    Select All and Copy take it."""
    sb.run([PYTHON, str(HERE / "gtk_helper.py"), "clear-clipboard"])
    sb.x.keys(wid, *keys, "ctrl+a", "ctrl+c")
    return wait_until("the copied field", lambda: clipboard_text(sb))


def catalog_rows(text):
    """The rows of the saved catalog's table in a copied page, one text per row, its cells
    joined by tabs; the header row left out."""
    return [line.strip() for line in text.splitlines()
            if "\t" in line and not line.startswith("SKU")]
