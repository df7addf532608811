#!/usr/bin/env python3
"""Runs a command while scripts/serve-bundles serves a folder of bundles on a free port:

    with_bundle_server.py SERVE_BUNDLES DIR -- COMMAND ARGS...

Every "@BUNDLE_SERVER@" in COMMAND ARGS becomes the server's address (http://127.0.0.1:PORT).
The server is stopped afterwards, and the exit status is the command's."""
import re
import subprocess
import sys


def start(serve, folder):
    server = subprocess.Popen([sys.executable, serve, "--port", "0", "--dir", folder],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    found = re.search(r"at (http://127\.0\.0\.1:\d+)/", line)
    if not found:
        server.kill()
        sys.exit("with_bundle_server: the server did not start: %r" % line)
    return server, found.group(1)


def main():
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        sys.exit(__doc__)
    server, address = start(sys.argv[1], sys.argv[2])
    try:
        command = [a.replace("@BUNDLE_SERVER@", address) for a in sys.argv[4:]]
        status = subprocess.call(command)
    finally:
        server.terminate()
        server.wait(timeout=10)
    sys.exit(status)


if __name__ == "__main__":
    main()
