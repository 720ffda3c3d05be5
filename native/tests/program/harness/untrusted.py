"""The store site served with a certificate that no certificate authority vouches for."""

import subprocess

from .sandbox import HERE, PYTHON, ready_line


def untrusted_store(sb):
    """Stops the test store and serves store.test in its place with a self-signed certificate;
    its requests go to the same log (a refused handshake logs none)."""
    sb.stop_store()
    d = sb.root / "untrusted"
    d.mkdir(exist_ok=True)
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
         "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj", "/CN=store.test",
         "-addext", "subjectAltName=DNS:store.test"],
        cwd=d, check=True, capture_output=True)
    (sb.root / "state").mkdir(exist_ok=True)
    proc = sb.spawn(
        [PYTHON, str(HERE / "store.py"), "--cert", str(d / "cert.pem"), "--key", str(d / "key.pem"),
         "--log", str(sb.store_log), "--pages", str(sb.pages), "--state", str(sb.root / "state")],
        stdout=subprocess.PIPE, log="untrusted-store")
    if ready_line(proc.stdout) != "ready":
        raise RuntimeError("the store with the untrusted certificate did not start")
    return proc
