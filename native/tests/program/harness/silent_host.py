"""Accepts connections on 127.0.0.1:443 and never says a word: a store host that never answers.
Writes a line to the file argv[1] for each connection it holds; prints "ready" once it listens.

Run: silent_host.py LOG
"""

import socket
import sys

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 443))
listener.listen(16)
print("ready", flush=True)
held = []
while True:
    held.append(listener.accept()[0])
    with open(sys.argv[1], "a", encoding="utf-8") as log:
        log.write("accepted\n")
