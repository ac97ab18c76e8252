#!/usr/bin/env python3
"""Builds the inputs of the scaling table from BIG.TXT of make_inputs.py.

    scale_inputs.py DIR MEGABYTES...

For each size writes to DIR, from DIR/BIG.TXT taken whole as often as it
fits and then line by line to the size (so every size holds the same prose):

  S<size>.TXT        CP866 with CR LF (what SKRIBAN, cat and cp read)
  S<size>.866LF.TXT  CP866 with LF (fmt counts bytes: one byte is one column)
  S<size>.UTF8.TXT   UTF-8 with LF (vim, sed, hunspell)

Sizes are megabytes of 2^20 bytes, for example 0.2 2 20 100.
"""
import os
import sys


def build(work, size_mb, lines):
    target = int(float(size_mb) * 1024 * 1024)
    name = os.path.join(work, f"S{size_mb}")
    with open(name + ".TXT", "wb") as crlf, open(name + ".866LF.TXT", "wb") as lf, \
            open(name + ".UTF8.TXT", "wb") as utf8:
        written = 0
        while written < target:
            for line in lines:
                if written + len(line) + 2 > target and written:
                    written = target
                    break
                crlf.write(line + b"\r\n")
                lf.write(line + b"\n")
                utf8.write(line.decode("cp866").encode("utf-8") + b"\n")
                written += len(line) + 2
    return name + ".TXT"


def main():
    work = sys.argv[1]
    with open(os.path.join(work, "BIG.TXT"), "rb") as f:
        lines = f.read().split(b"\r\n")
    if lines and lines[-1] == b"":
        lines.pop()
    for size in sys.argv[2:]:
        print(build(work, size, lines))


if __name__ == "__main__":
    main()
