#!/usr/bin/env python3
"""Prints a TCP port on 127.0.0.1 that nobody listens on, and leaves it closed.

For the "refused" case a test needs a port where a connection is refused at once. The port
was free when it was asked for; another process could take it later, so use it soon.
"""

import socket
import sys


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


if __name__ == "__main__":
    print(free_port())
    sys.exit(0)
