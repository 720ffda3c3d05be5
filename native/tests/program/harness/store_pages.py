"""Store pages for a trade customer's ordinary day, and the folder downloads land in: an
invoice attachment, CSV exports through data: and blob: links with `download`, an inline PDF,
a long form that asks before it is left, links that ask for a new window, another site's link,
and a frame of another site that tries to download on its own. Each page reports its load and
the place of its element "t" (or of the ids it names) for ProgramTest.click_reported."""

import subprocess
from pathlib import Path

from .sandbox import HERE, PYTHON, read_jsonl, ready_line

_HEAD = """<!doctype html><meta charset="utf-8"><title>{title}</title>
<script src="/__t.js"></script>
<style>a, button {{ display: inline-block; font-size: 22px; padding: 14px; margin: 24px; }}
input, textarea {{ font-size: 18px; margin: 12px; }}</style>
<script>report('load');
addEventListener('resize', () => report('resize', {{ height: String(innerHeight) }}));
{targets}</script>
"""


def store_page(body, title="page", targets=("t",)):
    """The one template of a store page a test writes: `body` with /__t.js's helpers, and a page
    that reports its load, its height when it changes and the places of the elements with the
    ids in `targets` (for ProgramTest.click_reported)."""
    return _HEAD.format(title=title,
                        targets="".join(f"reportTarget({t!r});" for t in targets)) + body


def invoice_page(name=None, delay=None):
    """A link to an invoice the store sends as an attachment; `name`: the file name the
    server gives it instead of "invoice-1042.pdf"; `delay`: seconds before the store answers."""
    params = ([] if name is None else ["name=" + name.replace("%", "%25").replace("&", "%26")]) \
        + ([] if delay is None else [f"delay={delay}"])
    query = "?" + "&".join(params) if params else ""
    return store_page(f'<a id="t" href="/files/invoice-1042.pdf{query}">Invoice 1042</a>',
                      "invoice")


CSV = "sku,qty\nIP13-SCR,2\nPX7-BAT,5\n"

# Two exports of the same table: a data: link and a blob: link, both with `download`.
EXPORT_PAGE = store_page(f"""<a id="data" download="order-data.csv"
  href="data:text/csv;charset=utf-8,{CSV.replace(',', '%2C').replace(chr(10), '%0A')}">CSV (data)</a>
<a id="blob" download="order-blob.csv">CSV (blob)</a>
<script>document.getElementById('blob').href =
  URL.createObjectURL(new Blob([{CSV!r}], {{ type: 'text/csv' }}));</script>""",
                         "export", targets=("data", "blob"))

# A long form that asks before it is left once something is typed into it.
LONG_FORM_PAGE = store_page("""<form><textarea id="t" rows="6" cols="60"></textarea>
<p style="height: 2000px">Order notes</p></form>
<script>
addEventListener('beforeunload', (e) => {
  if (document.getElementById('t').value) { e.preventDefault(); e.returnValue = ''; }
});
document.getElementById('t').addEventListener('input', () => report('typed'), { once: true });
</script>""", "long form")

# A page whose beforeunload handler never returns: it must not keep the program open.
HUNG_PAGE = store_page("""<button id="t">busy</button>
<script>addEventListener('beforeunload', (e) => { e.preventDefault(); for (;;) {} });</script>""",
                       "hung")

NEW_WINDOW_LINK_PAGE = store_page(
    '<a id="t" href="/workspace/requests" target="_blank">Ask for parts</a>', "links")
OTHER_SITE_LINK_PAGE = store_page(
    '<a id="t" href="https://other.test/files/brochure.pdf">Brochure</a>', "other site")

# Two downloads that arrive slowly: one the store cuts off once the test creates the state file
# "cut", one that runs until it is cancelled.
STREAM_PAGE = store_page(
    """<a id="cut" href="/__stream?name=price-list.csv&amp;cut=cut">Price list</a>
<a id="slow" href="/__stream?name=catalog.zip">Whole catalog</a>""", "streams", targets=())

# A picture of a part, which the store names with folders and a leading dot.
IMAGE_PAGE = store_page('<img id="t" src="/__image?name=../../.part-photo.png" width="240" '
                        'height="160" alt="part">', "picture")

# A store page that reports whether the bridge's scanner pill is on it.
PILL_PAGE = store_page("""<body><h1>Workspace</h1>
<script>
let last = null;
const look = () => {
  const on = [...document.querySelectorAll('[role=status]')]
    .some((e) => e.textContent.startsWith('Scanner mode'));
  if (on !== last) { last = on; report('pill', { on: String(on) }); }
};
new MutationObserver(look).observe(document.body, { childList: true });
addEventListener('load', look);
</script></body>""", "pill", targets=())

# An inline PDF, shown by the engine's own viewer.
PDF_PAGE_PATH = "/files/invoice-1042.pdf?inline"

# A store page with a frame of another site that tries, without any user action, to download
# through a link with `download`, a data: link and its own address.
FOREIGN_FRAME_PAGE = store_page(
    '<iframe src="https://other.test/ad" width="600" height="200"></iframe>', "frame",
    targets=())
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


def hand_files_to_recorder(sb, types=("application/pdf", "inode/directory")):
    """Makes the URL recorder (sb.urls_opened) the default application for files of these
    types too, as a user's PDF reader and file manager are."""
    apps = Path(sb.env()["XDG_DATA_HOME"]) / "applications"
    recorder = (apps / "velmora-test-opener.desktop").read_text()
    exec_line = next(line for line in recorder.splitlines() if line.startswith("Exec="))
    (apps / "velmora-test-files.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Test file opener\nNoDisplay=true\n"
        f"{exec_line}\nMimeType={''.join(t + ';' for t in types)}\n")
    with open(Path(sb.env()["XDG_CONFIG_HOME"]) / "mimeapps.list", "a", encoding="utf-8") as f:
        f.write("".join(f"{t}=velmora-test-files.desktop\n" for t in types))


def start_file_manager(sb):
    """Starts a file manager on the session bus (harness/file_manager_recorder.py); returns a
    function that gives the items it was asked to show, one list per call."""
    log = sb.logs / "file-manager.jsonl"
    proc = sb.spawn([PYTHON, str(HERE / "file_manager_recorder.py"), str(log)],
                    stdout=subprocess.PIPE, log="file-manager")
    if ready_line(proc.stdout) != "ready":
        raise RuntimeError("the file manager recorder did not start")
    return lambda: [call["uris"] for call in read_jsonl(log) if call["method"] == "ShowItems"]


def files_in(folder):
    """The names of everything in a folder (none when it is missing)."""
    return sorted(p.name for p in folder.iterdir()) if folder.is_dir() else []
