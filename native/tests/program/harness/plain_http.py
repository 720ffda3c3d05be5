"""The test hosts over plain http as well: port 80, where nothing listens unless a test asks."""

import subprocess

from .sandbox import HERE, PYTHON, ready_line


def plain_http_sites(sb):
    """Serves every test host at http://<host>/ too, the pages and answers of the test store,
    its requests in the same log."""
    proc = sb.spawn(
        [PYTHON, str(HERE / "store.py"), "--plain", "--port", "80", "--cert", str(sb.server_cert),
         "--key", str(sb.server_key), "--log", str(sb.store_log), "--pages", str(sb.pages),
         "--state", str(sb.root / "state")],
        stdout=subprocess.PIPE, log="plain-http")
    if ready_line(proc.stdout) != "ready":
        raise RuntimeError("the plain http server did not start")
    return proc
