#!/usr/bin/env python3
"""Runs a command and relays its standard input and output with a delay.

    latency_relay.py DELAY_MS command [argument...]

Every chunk read on either side is passed on DELAY_MS milliseconds after it
arrived, in order, without waiting for the chunk before it to be answered:
a link with a round trip of twice DELAY_MS and no limit on its rate. Used as
sshfs's "ssh" command, it puts an SFTP server that far away.
"""
import os
import queue
import subprocess
import sys
import threading
import time


def relay(src, dst, delay):
    chunks = queue.Queue()

    def read():
        while True:
            data = os.read(src, 1 << 16)
            chunks.put((time.monotonic() + delay, data))
            if not data:
                return

    threading.Thread(target=read, daemon=True).start()
    while True:
        due, data = chunks.get()
        wait = due - time.monotonic()
        if wait > 0:
            time.sleep(wait)
        if not data:
            os.close(dst)
            return
        os.write(dst, data)


def main():
    delay = float(sys.argv[1]) / 1000.0
    server = subprocess.Popen(sys.argv[2:], stdin=subprocess.PIPE, stdout=subprocess.PIPE, bufsize=0)
    up = threading.Thread(target=relay, args=(0, server.stdin.fileno(), delay), daemon=True)
    up.start()
    relay(server.stdout.fileno(), 1, delay)
    server.wait()


if __name__ == "__main__":
    main()
