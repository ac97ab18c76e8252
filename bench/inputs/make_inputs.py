#!/usr/bin/env python3
"""Builds the inputs of the benchmark run from Russian prose.

    make_inputs.py OUTDIR [SOURCE]

SOURCE is a UTF-8 text (default: the Russian Debian FAQ of the package
debian-faq-ru, read through zcat when it ends in .gz).  Written to OUTDIR:

  BIG.TXT        30,000 CP866 lines with CR LF, about 2 MB: the prose's
                 paragraphs, wrapped wider than 62 columns so that a
                 reformat has work to do, first lines indented by 5, a
                 blank line between paragraphs, repeated to the length.
  BIG.866LF.TXT  the same CP866 text with LF line ends (for the byte-counting
                 paragraph fillers: one byte is one column there).
  BIG.UTF8.TXT   the same text in UTF-8 with LF line ends (for the peers).
  TYPE.KEYS      about 100 KB of the prose as a key file: every paragraph
                 typed as one run of characters and ended with {ENTER}.
  TYPE.UTF8.TXT  the same prose, one paragraph a line (for the peers).
  WORD           the most frequent Cyrillic word of 3+ letters (UTF-8).
  STATS          a few figures of what was built (key=value lines).
"""
import collections
import gzip
import os
import re
import sys

LINES = 30000
TARGET_BYTES = 2 * 1024 * 1024
TYPE_CHARS = 100 * 1024
INDENT = 5

# Characters the code page has no place for, as a writer would type them.
SUBSTITUTES = {"«": '"', "»": '"', "—": "-", "–": "-", "…": "...", "©": "(c)",
               "„": '"', "“": '"', "”": '"', "‘": "'", "’": "'", "\t": " "}


def cp866_safe(text):
    out = []
    for ch in text:
        ch = SUBSTITUTES.get(ch, ch)
        try:
            ch.encode("cp866")
        except UnicodeEncodeError:
            continue
        # Control characters other than the line end have no place in prose.
        if all(c >= " " or c == "\n" for c in ch):
            out.append(ch)
    return "".join(out)


def read_source(path):
    if path.endswith(".gz"):
        with gzip.open(path, "rt", encoding="utf-8", errors="replace") as f:
            return f.read()
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def paragraphs_of(text):
    """Blocks of prose: runs of non-blank lines with at least one Cyrillic
    letter, without rulers, headings of the contents or code."""
    paras = []
    for block in re.split(r"\n\s*\n", text):
        lines = [l.strip() for l in block.split("\n") if l.strip()]
        if not lines:
            continue
        if any(re.fullmatch(r"[-=_*~ ]+", l) for l in lines):
            continue
        # Addresses are no prose, and a line of one long address cannot be
        # justified by the peers.
        words = re.sub(r"\(?(https?|ftp)://\S+", "", " ".join(lines)).split()
        para = " ".join(words)
        if len(para) < 40 or not re.search("[А-Яа-яЁё]", para):
            continue
        if re.match(r"^\d+(\.\d+)*\.? ", para) and len(para) < 100:
            continue   # a heading
        if len(re.findall(r"\b\d+\.\d+\.", para)) >= 3:
            continue   # the contents
        paras.append(para)
    return paras


def wrap(para, width):
    lines, line = [], " " * INDENT
    for w in para.split():
        if len(line.strip()) and len(line) + 1 + len(w) > width:
            lines.append(line)
            line = w
        else:
            line = line + (" " if line.strip() else "") + w
    if line.strip():
        lines.append(line)
    return [l[:250] for l in lines]


def build_text(paras, width):
    out = []
    i = 0
    while len(out) < LINES:
        out.extend(wrap(paras[i % len(paras)], width))
        out.append("")
        i += 1
    return out[:LINES]


def size_at(paras, width):
    """The size in bytes of build_text(paras, width), without building it."""
    shapes = []
    for p in paras:
        w = wrap(p, width)
        shapes.append((len(w) + 1, sum(len(l) + 2 for l in w) + 2, w))
    lines = nbytes = i = 0
    while True:
        count, size, w = shapes[i % len(shapes)]
        if lines + count >= LINES:
            rest = LINES - lines
            return nbytes + sum(len(l) + 2 for l in (w + [""])[:rest])
        lines += count
        nbytes += size
        i += 1


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    outdir = sys.argv[1]
    source = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/doc/debian/FAQ/debian-faq.ru.txt.gz"
    paras = paragraphs_of(cp866_safe(read_source(source)))
    if len(paras) < 20:
        print(f"make_inputs: too little prose in {source}", file=sys.stderr)
        return 1
    os.makedirs(outdir, exist_ok=True)

    # The widest wrap whose 30,000 lines still fit in the target size.
    width = min(range(64, 201), key=lambda w: abs(size_at(paras, w) - TARGET_BYTES))
    lines = build_text(paras, width)
    nbytes = sum(len(l) + 2 for l in lines)
    with open(os.path.join(outdir, "BIG.TXT"), "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp866"))
    with open(os.path.join(outdir, "BIG.866LF.TXT"), "wb") as f:
        f.write("".join(l + "\n" for l in lines).encode("cp866"))
    with open(os.path.join(outdir, "BIG.UTF8.TXT"), "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(l + "\n" for l in lines))

    typed, chars, i = [], 0, 0
    while chars < TYPE_CHARS:
        p = paras[i % len(paras)]
        typed.append(p)
        chars += len(p) + 1
        i += 1
    with open(os.path.join(outdir, "TYPE.KEYS"), "w", encoding="utf-8", newline="\n") as f:
        for p in typed:
            # Line ends of a key file are no keys; '{' starts a key name.
            f.write(p.replace("{", "{{}") + "{ENTER}\n")
    with open(os.path.join(outdir, "TYPE.UTF8.TXT"), "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(p + "\n" for p in typed))

    counts = collections.Counter(re.findall(r"[а-яё]{3,}", "\n".join(lines)))
    word = counts.most_common(1)[0][0]
    with open(os.path.join(outdir, "WORD"), "w", encoding="utf-8") as f:
        f.write(word + "\n")
    with open(os.path.join(outdir, "STATS"), "w", encoding="utf-8") as f:
        f.write(f"lines={len(lines)}\nbytes={nbytes}\nwrap_width={width}\n"
                f"paragraphs={len(paras)}\ntyped_chars={chars}\ntyped_paragraphs={len(typed)}\n"
                f"word={word}\nword_count={counts[word]}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
