"""Pictures of windows and what is measured in them: one window's area once its drawing is
done, the dark pixels of a box, the pixels two pictures differ in; and a message box drawn by
the same toolkit (harness/gtk_helper.py) to compare a window of the program against."""

import subprocess
from pathlib import Path

from .sandbox import HERE, PYTHON, ready_line, wait_until


def picture(sb, wid, path):
    """A picture of one window's own area."""
    sb.run(["import", "-window", str(wid), str(path)])
    return Path(path)


def drawn_picture(sb, wid, path):
    """A picture of one window's own area once its drawing is done: two pictures in a row
    are the same."""
    previous = sb.root / "previous-drawing.png"
    picture(sb, wid, previous)

    def same_again():
        picture(sb, wid, path)
        if differing_pixels(sb, previous, path) == 0:
            return True
        previous.write_bytes(Path(path).read_bytes())
        return False

    wait_until("the window's drawing to be done", same_again, interval=0.2)
    return Path(path)


def dark_pixels(sb, path, box):
    """How many pixels of the box (x, y, width, height) in the picture are dark: the ink of a
    mark or of text on a light background."""
    x, y, w, h = box
    raw = Path(path).with_suffix(".gray")
    sb.run(["convert", str(path), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
            "-colorspace", "Gray", "-depth", "8", f"gray:{raw}"])
    return sum(1 for value in raw.read_bytes() if value < 128)


def differing_pixels(sb, a, b):
    r = sb.run(["compare", "-metric", "AE", str(a), str(b), "null:"], check=False)
    return int(float(r.stderr.split()[0]))


def message_dialog(sb, title, text):
    """Shows a message box with this title and text, the information icon and one OK button,
    as the toolkit draws it; returns its window. The sandbox stops it at the end."""
    proc = sb.spawn([PYTHON, str(HERE / "gtk_helper.py"), "message", title, text],
                    stdout=subprocess.PIPE)
    if ready_line(proc.stdout) != "ready":
        raise RuntimeError("the reference dialog did not start")
    return wait_until("the reference dialog",
                      lambda: sb.x.find_window(title, proc.pid, viewable=True))
