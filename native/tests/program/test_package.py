"""The Debian package made by CPack from this build: its fields and files, lintian, and the
program, desktop entry and metainfo unpacked from it (dpkg -x into a scratch folder; nothing is
installed on the machine)."""

import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness.program import Program, ProgramTest

IDENTIFIER = "tech.velmora.desktop"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def run(argv, timeout=300):
    return subprocess.run(argv, capture_output=True, text=True, timeout=timeout)


def png_size(path):
    data = path.read_bytes()[:24]
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG"
    return struct.unpack(">II", data[16:24])


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    entry, group = {}, None
    for line in path.read_text(encoding="utf-8").splitlines():
        if line.startswith("["):
            group = line
        elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            entry[key] = value
    return entry


PACKAGE = {}


def setUpModule():
    """Makes the package of this build and unpacks it, once for all the tests here."""
    config = os.environ.get("VELMORA_CPACK_CONFIG")
    if not config or not Path(config).is_file():
        raise unittest.SkipTest("VELMORA_CPACK_CONFIG does not name the build's CPack file")
    # In the build folder, which the sandbox keeps reachable: the program is started from here.
    scratch = Path(tempfile.mkdtemp(prefix="velmora-package-", dir=Path(config).parent))
    unittest.addModuleCleanup(shutil.rmtree, scratch, ignore_errors=True)
    build_config = os.environ.get("VELMORA_BUILD_CONFIG")
    made = run(["cpack", "-G", "DEB", "--config", config, "-B", str(scratch / "out"),
                *(["-C", build_config] if build_config else [])])
    if made.returncode != 0:
        raise AssertionError(f"cpack failed:\n{made.stdout}\n{made.stderr}")
    debs = list((scratch / "out").glob("*.deb"))
    if len(debs) != 1:
        raise AssertionError(f"cpack made {debs}, not one package")
    root = scratch / "root"
    unpacked = run(["dpkg-deb", "-x", str(debs[0]), str(root)])
    if unpacked.returncode != 0:
        raise AssertionError(f"dpkg-deb -x failed: {unpacked.stderr}")
    PACKAGE.update(deb=debs[0], root=root, share=root / "usr/share")


class Package(unittest.TestCase):

    def setUp(self):
        self.deb, self.root, self.share = PACKAGE["deb"], PACKAGE["root"], PACKAGE["share"]

    def field(self, name):
        return run(["dpkg-deb", "-f", str(self.deb), name]).stdout.strip()

    def test_fields_come_from_the_identity_and_the_site(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(self.deb.name, f"vlm-desktop_1.0.0_{arch}.deb")
        self.assertEqual(self.field("Package"), "vlm-desktop")
        self.assertEqual(self.field("Version"), "1.0.0")
        self.assertEqual(self.field("Maintainer"), "Mara Ellison <mara@maraellison.dev>")
        description = self.field("Description").splitlines()
        self.assertEqual(description[0], "Velmora desktop app")
        self.assertIn(f" This build is for the store at {os.environ['VELMORA_SITE']}.",
                      description)
        # Computed from the shared libraries the program links.
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        self.assertTrue({"libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libsimdjson14"} <= depends,
                        depends)
        # Spelling needs a dictionary; the program falls back to US English.
        self.assertEqual(self.field("Recommends"), "hunspell-en-us | hunspell-dictionary")

    def test_lintian_finds_no_error(self):
        checked = run(["lintian", "--fail-on", "error", str(self.deb)])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertNotRegex(checked.stdout, r"(?m)^E: ")

    def test_holds_the_program_entry_metainfo_and_every_icon_size(self):
        self.assertTrue(os.access(self.root / "usr/bin/velmora", os.X_OK))
        self.assertTrue((self.share / f"applications/{IDENTIFIER}.desktop").is_file())
        self.assertTrue((self.share / f"metainfo/{IDENTIFIER}.metainfo.xml").is_file())
        hicolor = self.share / "icons/hicolor"
        for size in ICON_SIZES:
            with self.subTest(size=size):
                self.assertEqual(png_size(hicolor / f"{size}x{size}/apps/{IDENTIFIER}.png"),
                                 (size, size))
        svg = (hicolor / f"scalable/apps/{IDENTIFIER}.svg").read_text(encoding="utf-8")
        self.assertTrue(svg.startswith("<svg"))

    def test_desktop_entry_validates_without_a_hint(self):
        checked = run(["desktop-file-validate", str(self.share / f"applications/{IDENTIFIER}.desktop")])
        self.assertEqual((checked.returncode, checked.stdout + checked.stderr), (0, ""))

    def test_metainfo_validates(self):
        path = self.share / f"metainfo/{IDENTIFIER}.metainfo.xml"
        checked = run(["appstreamcli", "validate", "--no-net", "--pedantic", str(path)])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        text = path.read_text(encoding="utf-8")
        self.assertIn(f"<launchable type=\"desktop-id\">{IDENTIFIER}.desktop</launchable>", text)
        self.assertRegex(text, r'<release version="1\.0\.0" date="\d{4}-\d\d-\d\d"/>')
        self.assertIn(f"<url type=\"homepage\">{os.environ['VELMORA_SITE']}</url>", text)


class UnpackedProgram(ProgramTest):

    def test_opens_its_window_with_the_desktop_entry_s_class(self):
        entry = desktop_entry(PACKAGE["share"] / f"applications/{IDENTIFIER}.desktop")
        program = Program(self.sb, binary=PACKAGE["root"] / "usr/bin" / entry["Exec"]).start()
        self.addCleanup(program.stop)
        wid = program.window()
        self.sb.wait_probe("the workspace page to load", path="/workspace", top="true")
        # WM_CLASS is "instance", "class"; the entry's StartupWMClass names the instance.
        wm_class = re.findall(r'"([^"]*)"', self.sb.x.props(wid)["WM_CLASS(STRING)"])
        self.assertEqual(wm_class[0], entry["StartupWMClass"])
        self.assertEqual(entry["Icon"], IDENTIFIER)


if __name__ == "__main__":
    unittest.main()
