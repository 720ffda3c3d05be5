"""The default handler for http, https, mailto and tel in tests: appends each address it is
asked to open, verbatim, as a JSON line to the file given as its first argument."""

import json
import sys

with open(sys.argv[1], "a", encoding="utf-8") as f:
    for url in sys.argv[2:]:
        f.write(json.dumps({"url": url}, ensure_ascii=False) + "\n")
