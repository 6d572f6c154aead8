#!/usr/bin/env python3
"""Holds COUNT connections to 127.0.0.1:PORT open in one of four states, prints "ready"
once all are, and keeps them until it is ended.

  plain    connected, no byte sent (a client that never starts its handshake)
  tls      handshaken, then silent
  kept     handshaken, one request answered with the connection kept, then silent
  partial  handshaken, then the first 10 bytes of a 100-byte TLS record

Usage: idle_clients.py KIND PORT COUNT CA_FILE
"""
import signal
import socket
import ssl
import sys
from concurrent.futures import ThreadPoolExecutor

REQUEST = b"GET /api.init.php HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Version: 0.92\r\n\r\n"
PARTIAL_RECORD = b"\x17\x03\x03\x00\x64" + b"x" * 10


def read_answer(connection):
    """Reads one answer with a Content-Length, so that the connection is idle after it."""
    received = b""
    while b"\r\n\r\n" not in received:
        received += connection.recv(4096)
    head, body = received.split(b"\r\n\r\n", 1)
    length = next(int(line.split(b":", 1)[1]) for line in head.split(b"\r\n")
                  if line.lower().startswith(b"content-length:"))
    while len(body) < length:
        body += connection.recv(4096)


def open_one(kind, port, context):
    connection = socket.create_connection(("127.0.0.1", port))
    if kind == "plain":
        return connection
    connection = context.wrap_socket(connection, server_hostname="127.0.0.1")
    if kind == "kept":
        connection.sendall(REQUEST)
        read_answer(connection)
    elif kind == "partial":
        # Past TLS, straight onto the socket: a record the server cannot finish reading.
        socket.socket.sendall(connection, PARTIAL_RECORD)
    return connection


def main():
    kind, port, count, ca_file = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    context = ssl.create_default_context(cafile=ca_file)
    # Several at a time: the server's limit on a first request must not close the first
    # ones before the last are open.
    with ThreadPoolExecutor(max_workers=8) as pool:
        connections = list(pool.map(lambda _: open_one(kind, port, context), range(count)))
    print("ready", flush=True)
    signal.pause()  # they stay open, referenced here, until the process is ended


if __name__ == "__main__":
    main()
