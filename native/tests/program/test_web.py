"""What the web content can reach of the computer it runs on."""

import os
import stat
import unittest
from pathlib import Path

from harness.program import ProgramTest, seed_data_file, wait_until

WEB_PROCESS = "WebKitWebProces"   # the kernel keeps 15 characters of a process's name


def descendants(pid):
    """The process ids below pid, with their names."""
    children = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except (OSError, ValueError):
            continue
        # pid (name) state ppid ...; the name may hold spaces and parentheses.
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append((int(entry.name), name))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child[0])
    return found


class WebProcess(ProgramTest):

    def test_the_page_runs_with_no_network_and_none_of_the_users_files(self):
        seed_data_file(self.sb, "settings.json", '{"scanner":false}')
        secret = self.sb.root / "home" / "notes.txt"
        secret.write_text("the user's own file")
        p, _ = self.started()
        web = wait_until("the page's web process", lambda: [
            pid for pid, name in descendants(p.pid) if name == WEB_PROCESS])
        program_net = os.readlink(f"/proc/{p.pid}/ns/net")
        for pid in web:
            # What the process sees of the file system, through its own root.
            seen = Path(f"/proc/{pid}/root")
            self.assertNotEqual(os.readlink(f"/proc/{pid}/ns/net"), program_net,
                                "the web process has no network of its own")
            self.assertTrue((seen / "usr").is_dir(), "its root is readable")
            self.assertFalse((seen / str(p.data_dir() / "settings.json")[1:]).exists())
            self.assertFalse((seen / str(secret)[1:]).exists())
        self.assertTrue((p.data_dir() / "settings.json").exists())

    def test_the_web_process_sees_its_own_cache_alone_and_the_cache_is_private(self):
        old = os.umask(0o022)
        self.addCleanup(os.umask, old)
        cache_home = self.sb.root / "cache"
        other = cache_home / "another-program"
        other.mkdir(parents=True)
        (other / "its-cache").write_text("another program's cache")
        p, _ = self.started()
        web = wait_until("the page's web process", lambda: [
            pid for pid, name in descendants(p.pid) if name == WEB_PROCESS])
        for pid in web:
            seen = Path(f"/proc/{pid}/root")
            self.assertFalse((seen / str(other / "its-cache")[1:]).exists(),
                             "another program's cache is out of the web process's view")
        own = cache_home / "tech.velmora.desktop"
        wait_until("the web view's cache written", lambda: any(
            f.is_file() for f in own.rglob("*")))
        self.assertEqual(stat.S_IMODE(os.lstat(own).st_mode), 0o700)
        # Programs started from the window (the engine's, the browser a link is handed to)
        # keep the user's own cache home.
        for pid in web:
            self.assertIn(f"XDG_CACHE_HOME={cache_home}".encode(),
                          Path(f"/proc/{pid}/environ").read_bytes().split(b"\0"))

    def web_environment(self, **env):
        """The environment the page's web processes were started with."""
        p, _ = self.started(**env)
        web = wait_until("the page's web process", lambda: [
            pid for pid, name in descendants(p.pid) if name == WEB_PROCESS])
        environments = [Path(f"/proc/{pid}/environ").read_bytes().split(b"\0") for pid in web]
        p.stop()   # one program at a time: a second start hands over to the first
        return environments

    def test_what_the_engine_is_told_of_its_drawing_stays_out_of_the_programs_it_starts(self):
        # The machine has no GPU: the program tells the engine before its web context exists
        # that it draws pages itself, and takes that back before the web process starts; a
        # setting of the user's own stays as it was, for the engine and for what it starts.
        for name, env, expected in (
                ("set by the program", {}, False),
                ("set by the user", {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"}, True)):
            with self.subTest(name):
                for environ in self.web_environment(**env):
                    self.assertEqual(b"WEBKIT_DISABLE_DMABUF_RENDERER=1" in environ, expected)


if __name__ == "__main__":
    unittest.main()
