"""Store pages for a trade customer's ordinary day, and the folder downloads land in: an
invoice attachment, CSV exports through data: and blob: links with `download`, an inline PDF,
a long form that asks before it is left, links that ask for a new window, another site's link,
and a frame of another site that tries to download on its own. Each page reports its load and
the place of its element "t" (or of the ids it names) for ProgramTest.click_reported."""

from pathlib import Path

_HEAD = """<!doctype html><meta charset="utf-8"><title>{title}</title>
<script src="/__t.js"></script>
<style>a, button {{ display: inline-block; font-size: 22px; padding: 14px; margin: 24px; }}
input, textarea {{ font-size: 18px; margin: 12px; }}</style>
<script>report('load');
addEventListener('resize', () => report('resize', {{ height: String(innerHeight) }}));
{targets}</script>
"""


def page(body, title="page", targets=("t",)):
    """A store page around `body` that reports its load, its height when it changes and the
    places of the elements with the ids in `targets`."""
    return _HEAD.format(title=title,
                        targets="".join(f"reportTarget({t!r});" for t in targets)) + body


def invoice_page(name=None, delay=None):
    """A link to an invoice the store sends as an attachment; `name`: the file name the
    server gives it instead of "invoice-1042.pdf"; `delay`: seconds before the store answers."""
    params = ([] if name is None else ["name=" + name.replace("%", "%25").replace("&", "%26")]) \
        + ([] if delay is None else [f"delay={delay}"])
    query = "?" + "&".join(params) if params else ""
    return page(f'<a id="t" href="/files/invoice-1042.pdf{query}">Invoice 1042</a>',
                "invoice")


CSV = "sku,qty\nIP13-SCR,2\nPX7-BAT,5\n"

# Two exports of the same table: a data: link and a blob: link, both with `download`.
EXPORT_PAGE = page(f"""<a id="data" download="order-data.csv"
  href="data:text/csv;charset=utf-8,{CSV.replace(',', '%2C').replace(chr(10), '%0A')}">CSV (data)</a>
<a id="blob" download="order-blob.csv">CSV (blob)</a>
<script>document.getElementById('blob').href =
  URL.createObjectURL(new Blob([{CSV!r}], {{ type: 'text/csv' }}));</script>""",
                   "export", targets=("data", "blob"))

# A long form that asks before it is left once something is typed into it.
LONG_FORM_PAGE = page("""<form><textarea id="t" rows="6" cols="60"></textarea>
<p style="height: 2000px">Order notes</p></form>
<script>
addEventListener('beforeunload', (e) => {
  if (document.getElementById('t').value) { e.preventDefault(); e.returnValue = ''; }
});
document.getElementById('t').addEventListener('input', () => report('typed'), { once: true });
</script>""", "long form")

# A page whose beforeunload handler never returns: it must not keep the program open.
HUNG_PAGE = page("""<button id="t">busy</button>
<script>addEventListener('beforeunload', (e) => { e.preventDefault(); for (;;) {} });</script>""",
                 "hung")

NEW_WINDOW_LINK_PAGE = page(
    '<a id="t" href="/workspace/requests" target="_blank">Ask for parts</a>', "links")
OTHER_SITE_LINK_PAGE = page(
    '<a id="t" href="https://other.test/files/brochure.pdf">Brochure</a>', "other site")

# A store page with a frame of another site that tries, without any user action, to download
# through a link with `download`, a data: link and its own address.
FOREIGN_FRAME_PAGE = page('<iframe src="https://other.test/ad" width="600" height="200"></iframe>',
                          "frame", targets=())
FOREIGN_FRAME = """<!doctype html><meta charset="utf-8"><script src="/__t.js"></script>
<a id="a" download href="/files/ad.bin">a</a><a id="d" download="ad.txt" href="data:text/plain,ad">d</a>
<script>report('load');
addEventListener('load', () => setTimeout(() => {
  document.getElementById('a').click(); document.getElementById('d').click();
  setTimeout(() => { location = '/files/drive-by.bin'; }, 500);
  report('tried');
}, 300));</script>"""


def download_dir(sb):
    """The folder the program must save downloads in: the one user-dirs.dirs names, set up
    here inside the sandbox's home (the program creates it when it is missing)."""
    home = Path(sb.env()["HOME"])
    (Path(sb.env()["XDG_CONFIG_HOME"]) / "user-dirs.dirs").write_text(
        'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')
    return home / "Downloads"


def files_in(folder):
    """The names of everything in a folder (none when it is missing)."""
    return sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []
