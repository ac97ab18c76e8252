#!/usr/bin/env python3
"""Runs every row of the side-by-side benchmark and writes the table.

    rows.py --skriban BIN --bench BIN_OR_EMPTY --data DIR --work DIR --out FILE

Called by bench/run after the release build.  Whole-program rows time the
whole process with hyperfine (no shell, nothing subtracted); micro rows come
from the Google Benchmark program.  A row that cannot run says why and the
table goes on; this script ends with status 0 whatever happens.
"""
import argparse
import json
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")

# Key sequences through the F10 menus: the main bar, then an item by its
# place (HOME, then RIGHT so many times), ENTER.  The places are those of the
# bars: Text Word Paragraph Block Pages Find Replace ...; Text: Save first;
# Paragraph: Here, Mode, Below ...; Pages: Paginate first; the replace
# question: Once, All.
MAIN_TEXT, MAIN_PARAGRAPH, MAIN_PAGES, MAIN_REPLACE = 0, 2, 4, 6


def pick(n):
    return "{HOME}" + "{RIGHT}" * n + "{ENTER}"


SAVE_KEYS = "{F10}" + pick(MAIN_TEXT) + pick(0)
FORMAT_BELOW_KEYS = "{F10}" + pick(MAIN_PARAGRAPH) + pick(2)
PAGINATE_KEYS = "{F10}" + pick(MAIN_PAGES) + pick(0)


def replace_keys(word, replacement):
    return "{F10}" + pick(MAIN_REPLACE) + word + "{ENTER}" + replacement + "{ENTER}" + pick(1)


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def run(cmd, **kw):
    """Runs a command (a list, or a string for sh -c); (status, stdout, stderr)."""
    try:
        p = subprocess.run(cmd, shell=isinstance(cmd, str), env=ENV, capture_output=True,
                           timeout=kw.pop("timeout", 600), **kw)
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")
    except (OSError, subprocess.SubprocessError) as e:
        return -1, "", str(e)


def have(tool):
    return shutil.which(tool) is not None


class Bench:
    def __init__(self, a):
        self.a = a
        self.work = a.work
        self.skr = a.skriban
        self.runs = a.runs
        self.rows = []       # (operation, skriban, peer name, peer value, ratio, note)
        self.micro = []      # (name, median, unit, counters)
        self.notes = []
        self.scale_table = []
        self.scale_notes = []
        self.cpu = {}        # command name: mean user + system seconds of the last hyperfine
        self.encoding_rows = []

    # ------------------------------------------------------------ helpers
    def path(self, name):
        return os.path.join(self.work, name)

    def write_keys(self, name, text):
        with open(self.path(name), "w", encoding="utf-8") as f:
            f.write(text)
        return self.path(name)

    def skr_cmd(self, keys, *files, screen=None):
        cmd = [self.skr, "-L", "--keys=" + keys]
        if screen:
            cmd.append("--screen=" + screen)
        return cmd + list(files)

    def restore(self):
        shutil.copyfile(self.path("BIG.TXT"), self.path("W.TXT"))
        for n in ("W.bak", "W.$$$", "N.TXT", "N.bak", "N.$$$"):
            if os.path.exists(self.path(n)):
                os.remove(self.path(n))

    def screen_status(self, screen):
        """The status line of a screen dump (row 2)."""
        try:
            with open(screen, encoding="utf-8") as f:
                rows = f.read().split("\n")
            return rows[2] if len(rows) > 2 else ""
        except OSError:
            return ""

    def line_count_shown(self, screen):
        m = re.search(r"\((\d+) ", self.screen_status(screen))
        return int(m.group(1)) if m else -1

    def hyperfine(self, commands, runs=None, prepare=None):
        """commands: [(name, argv list)]; {name: median seconds} of one run."""
        if not have("hyperfine"):
            return {}, "hyperfine not installed"
        out = self.path("hyperfine.json")
        cmd = ["hyperfine", "-N", "-i", "--style", "basic", "--runs", str(runs or self.runs),
               "--warmup", "1", "--export-json", out]
        if prepare:
            cmd += ["--prepare", prepare]
        for name, argv in commands:
            cmd += ["--command-name", name, shlex.join(argv)]
        rc, so, se = run(cmd, cwd=self.work, timeout=3600)
        if rc != 0:
            return {}, "hyperfine failed: " + (se.strip().splitlines() or ["?"])[-1]
        with open(out) as f:
            data = json.load(f)
        self.cpu = {r["command"]: r.get("user", 0) + r.get("system", 0) for r in data["results"]}
        return {r["command"]: r["median"] for r in data["results"]}, None

    def row(self, op, skr, peer, peer_value, note="", unit="s"):
        if not os.path.exists(self.skr) and not isinstance(skr, (int, float)) and "benchmark" not in str(skr):
            skr = "SKRIBAN was not built"
        ratio = ""
        if isinstance(skr, (int, float)) and isinstance(peer_value, (int, float)) and peer_value > 0:
            ratio = f"{skr / peer_value:.2f}"
        self.rows.append((op, fmt_value(skr, unit), peer, fmt_value(peer_value, unit), ratio, note))
        log(f"  {op} | {fmt_value(skr, unit)} | {peer} {fmt_value(peer_value, unit)} | {ratio} {note}")

    # ------------------------------------------------------ scaling table
    def scale_rows(self):
        """Each operation at every size of BENCH_SIZES (megabytes, default
        0.2 2 20 100) against its peer, the time per MB, and the largest
        text that opens with the default settings (BENCH_LARGEST MB,
        default 1024; 0 skips it)."""
        sizes = os.environ.get("BENCH_SIZES", "0.2 2 20 100").split()
        log("scaling table: " + " ".join(sizes) + " MB")
        rc, out, err = run([sys.executable, os.path.join(HERE, "inputs", "scale_inputs.py"), self.work] + sizes,
                           timeout=1800)
        if rc != 0:
            self.notes.append("the scaling inputs could not be made: " + err.strip()[:120])
            return
        try:
            with open(self.path("WORD"), encoding="utf-8") as f:
                word = f.read().strip()
        except OSError:
            word = "для"
        empty = self.write_keys("EMPTY.KEYS", "")
        save = self.write_keys("SAVE.KEYS", "x{BACKSPACE}" + SAVE_KEYS)
        fmt_keys = self.write_keys("FORMAT.KEYS", FORMAT_BELOW_KEYS + SAVE_KEYS)
        repl = self.write_keys("REPLACE.KEYS", replace_keys(word, "ради") + SAVE_KEYS)
        vim = "vim -u NONE -N -n -i NONE -es -c q"
        ops = [
            ("open and quit", lambda n: [("skriban", self.skr_cmd(empty, n + ".TXT")),
                                         ("peer", vim.split() + [n + ".UTF8.TXT"])], "`vim -es`"),
            ("load and save", lambda n: [("skriban", self.skr_cmd(save, "W.TXT")),
                                         ("peer", ["cp", n + ".TXT", "COPY.TXT"])], "`cp`"),
            ("reformat all (justify, hyphenate) and save",
             lambda n: [("skriban", self.skr_cmd(fmt_keys, "W.TXT")),
                        ("peer", ["sh", "-c", f"fmt -w 62 {n}.866LF.TXT >FMT.OUT"])], "`fmt -w 62`"),
            ("replace all and save", lambda n: [("skriban", self.skr_cmd(repl, "W.TXT")),
                                                ("peer", ["sh", "-c", f"sed 's/{word}/ради/g' {n}.UTF8.TXT >SED.OUT"])],
             "`sed s///g`"),
        ]
        results = {}   # (op, size): (skriban s, peer s)
        for size in sizes:
            n = "S" + size
            mb = float(size)
            runs = self.runs if mb <= 2 else max(3, self.runs // 3) if mb <= 20 else 3
            for op, cmds, peer in ops:
                t, err = self.hyperfine(cmds(n), runs=runs,
                                        prepare=f"cp {shlex.quote(self.path(n + '.TXT'))} {shlex.quote(self.path('W.TXT'))}")
                results[(op, size)] = (t.get("skriban"), t.get("peer"), err)
                log(f"  {op} {size} MB: {t} {err or ''}")
        header = "| operation | peer | " + " | ".join(f"{s} MB" for s in sizes) + \
                 " | ms per MB: " + " / ".join(sizes) + " |"
        lines = [header, "|---|---|" + "---:|" * len(sizes) + "---|"]
        for op, _, peer in ops:
            cells, per_mb = [], []
            for size in sizes:
                skr, other, err = results[(op, size)]
                if isinstance(skr, float) and isinstance(other, float) and other > 0:
                    cells.append(f"{fmt_value(skr, 's')} / {fmt_value(other, 's')} = **{skr / other:.2f}**")
                    per_mb.append(f"{skr * 1000 / float(size):.2f}")
                else:
                    cells.append(err or "not measured")
                    per_mb.append("-")
            lines.append(f"| {op} | {peer} | " + " | ".join(cells) + " | " + " / ".join(per_mb) + " |")
        self.scale_table = lines
        self.scale_spelling()
        self.scale_largest()

    def scale_spelling(self):
        """The whole-text check of the 2 MB text against `hunspell -l`: every
        word it does not know answered with ENTER (go on) and ESC (not into
        the working dictionary)."""
        if not have("hunspell") or not os.path.exists(self.path("S2.TXT")):
            self.scale_notes.append("spelling: hunspell or the 2 MB text is missing")
            return
        check = "{F10}" + pick(1) + pick(0)
        shutil.copyfile(self.path("S2.TXT"), self.path("W.TXT"))
        # How many words stop the check: answer too many, and count the
        # ENTERs that reached the text as new lines.
        many = 60000
        probe = self.write_keys("SPELL.PROBE.KEYS", check + "{ENTER}{ESC}" * many)
        screen = self.path("spell.screen")
        before = count_lines(self.path("S2.TXT"))
        rc, _, se = run(self.skr_cmd(probe, "W.TXT", screen=screen), cwd=self.work, timeout=1200)
        after = self.line_count_shown(screen)
        if rc != 0 or after < before:
            self.scale_notes.append(f"spelling: the check did not run (status {rc}) {se.strip()[:80]}")
            return
        stops = many - (after - before)
        keys = self.write_keys("SPELL.KEYS", check + "{ENTER}{ESC}" * stops)
        t, err = self.hyperfine([("skriban", self.skr_cmd(keys, "W.TXT")),
                                 ("peer", ["sh", "-c", "hunspell -d ru_RU -l S2.UTF8.TXT >HUN.OUT"])],
                                prepare=f"cp {shlex.quote(self.path('S2.TXT'))} {shlex.quote(self.path('W.TXT'))}")
        rc, out, _ = run("sort -u HUN.OUT | wc -l", cwd=self.work)
        self.row("check the spelling of the whole 2 MB text", t.get("skriban", err), "`hunspell -l`",
                 t.get("peer", err), f"{stops} stops answered ENTER ESC; hunspell lists {out.strip()} words")

    def scale_largest(self):
        """The largest text that opens with the default settings."""
        size = os.environ.get("BENCH_LARGEST", "1024")
        if float(size) <= 0:
            return
        rc, out, err = run([sys.executable, os.path.join(HERE, "inputs", "scale_inputs.py"), self.work, size],
                           timeout=3600)
        name = "S" + size + ".TXT"
        if rc != 0 or not os.path.exists(self.path(name)):
            self.scale_notes.append(f"largest text: the {size} MB input could not be made")
            return
        empty = self.path("EMPTY.KEYS")
        screen = self.path("large.screen")
        started = time.time()
        rc, _, se = run(["/usr/bin/time", "-f", "%M"] + self.skr_cmd(empty, name, screen=screen),
                        cwd=self.work, timeout=3600)
        took = time.time() - started
        shown = self.line_count_shown(screen)
        lines = count_lines(self.path(name))
        rss = se.strip().splitlines()[-1] if se.strip() else "?"
        ok = rc == 0 and shown == lines
        self.scale_notes.append(
            f"largest text tried: {size} MB ({lines} lines) with the default memory: "
            + (f"opens, all {shown} lines, in {took:.1f} s, peak memory {int(rss) // 1024 if rss.isdigit() else rss} MB"
               if ok else f"does not open (status {rc}, lines shown {shown}) {se.strip()[:100]}"))
        for f in (name, "S" + size + ".866LF.TXT", "S" + size + ".UTF8.TXT"):
            if os.path.exists(self.path(f)):
                os.remove(self.path(f))

    # -------------------------------------------------- whole-program rows
    def row_open_quit(self):
        log("open and quit")
        empty = self.write_keys("EMPTY.KEYS", "")
        self.restore()
        screen = self.path("open.screen")
        rc, _, se = run(self.skr_cmd(empty, "W.TXT", screen=screen), cwd=self.work)
        shown = self.line_count_shown(screen)
        skr_ok = rc == 0 and shown == 30000
        why = "" if skr_ok else f"skriban did not show the text (status {rc}, lines {shown}) {se.strip()[:80]}"
        cmds = []
        if skr_ok:
            cmds.append(("skriban", self.skr_cmd(empty, "W.TXT")))
        peers = []
        if have("vim") and have("script"):
            cmds.append(("vim", ["script", "-qec", "vim -u NONE -N -n -i NONE -c q BIG.UTF8.TXT", "/dev/null"]))
            peers.append("vim")
        if have("nano") and have("script"):
            # nano has no quit-at-start option: ^X is typed into its terminal.
            cmds.append(("nano", ["sh", "-c", "printf '\\030' | script -qec 'nano --ignorercfiles BIG.UTF8.TXT' /dev/null"]))
            peers.append("nano")
        if have("script"):
            cmds.append(("script", ["script", "-qec", "true", "/dev/null"]))
        t, err = self.hyperfine(cmds)
        s = t.get("skriban", why or err or "not measured")
        for p, label in (("vim", "`vim -u NONE -c q`"), ("nano", "`nano`, ^X")):
            note = f"CPU: SKRIBAN {fmt_value(self.cpu.get('skriban'), 's')}, {p} {fmt_value(self.cpu.get(p), 's')}" \
                if p in self.cpu and "skriban" in self.cpu else ""
            self.row("open the 2 MB text and quit", s, label, t.get(p, err or f"{p} not installed"), note)
        if "script" in t:
            self.notes.append(f"vim and nano need a terminal: they run under `script` (a pty), which alone "
                              f"takes {fmt_value(t['script'], 's')}; it is not subtracted.")

    def row_load_save(self):
        log("load and save")
        keys = self.write_keys("SAVE.KEYS", "x{BACKSPACE}" + SAVE_KEYS)
        self.restore()
        rc, _, se = run(self.skr_cmd(keys, "W.TXT"), cwd=self.work)
        same = os.path.exists(self.path("W.bak")) and files_equal(self.path("W.TXT"), self.path("BIG.TXT"))
        why = "" if rc == 0 and same else f"the save did not happen (status {rc}) {se.strip()[:80]}"
        cmds = [("skriban", self.skr_cmd(keys, "W.TXT"))] if not why else []
        cmds.append(("cat", ["sh", "-c", "cat BIG.TXT >/dev/null"]))
        cmds.append(("cp", ["cp", "BIG.TXT", "COPY.TXT"]))
        t, err = self.hyperfine(cmds, prepare=f"cp {shlex.quote(self.path('BIG.TXT'))} {shlex.quote(self.path('W.TXT'))}")
        s = t.get("skriban", why or err)
        self.row("load the 2 MB text and save it", s, "`cat FILE >/dev/null`", t.get("cat", err))
        self.row("load the 2 MB text and save it", s, "`cp`", t.get("cp", err),
                 "SKRIBAN writes name.$$$, keeps name.bak and syncs file and directory")

    def row_encodings(self):
        """Load + save of the UTF-8 twin of BIG.TXT against BIG.TXT itself
        (CP866), and against iconv converting the text to CP866 and back."""
        log("load and save in UTF-8")
        keys = self.write_keys("SAVE.KEYS", "x{BACKSPACE}" + SAVE_KEYS)
        twins = [("UTF-8", "BIG.UTF8.TXT", "U.TXT"), ("CP866", "BIG.TXT", "W.TXT")]
        prepare = "; ".join(f"cp {shlex.quote(self.path(src))} {shlex.quote(self.path(dst))}" for _, src, dst in twins)
        cmds, why = [], {}
        for name, src, dst in twins:
            run(["sh", "-c", prepare], cwd=self.work)
            rc, _, se = run(self.skr_cmd(keys, dst), cwd=self.work)
            same = os.path.exists(self.path(dst.replace(".TXT", ".bak"))) and files_equal(self.path(dst), self.path(src))
            if rc == 0 and same:
                cmds.append((name, self.skr_cmd(keys, dst)))
            else:
                why[name] = f"the save did not give the file back (status {rc}) {se.strip()[:80]}"
        cmds.append(("iconv", ["sh", "-c", "iconv -f UTF-8 -t CP866 BIG.UTF8.TXT | iconv -f CP866 -t UTF-8 >ICONV.TXT"]))
        # hyperfine -N runs the preparation without a shell too
        t, err = self.hyperfine(cmds, prepare=shlex.join(["sh", "-c", prepare]))
        utf8 = t.get("UTF-8", why.get("UTF-8", err))
        op = "load the UTF-8 twin of the 2 MB text (LF, 3.3 MB) and save it"
        self.row(op, utf8, "SKRIBAN on the same text in CP866 (CR LF)", t.get("CP866", why.get("CP866", err)),
                 "target: within 1.5")
        self.row(op, utf8, "`iconv` UTF-8 to CP866 and back", t.get("iconv", err) if have("iconv") else "iconv not installed",
                 "the conversion alone, no editor")
        self.encoding_rows = self.rows[-2:]

    def row_reformat(self):
        log("reformat")
        keys = self.write_keys("FORMAT.KEYS", FORMAT_BELOW_KEYS + SAVE_KEYS)
        self.restore()
        rc, _, se = run(self.skr_cmd(keys, "W.TXT"), cwd=self.work)
        n = count_lines(self.path("W.TXT"))
        why = "" if rc == 0 and os.path.exists(self.path("W.bak")) and n > 30000 else \
            f"the text was not reformatted and saved (status {rc}, {n} lines) {se.strip()[:80]}"
        note = f"{n} lines after; " if not why else ""
        cmds = [("skriban", self.skr_cmd(keys, "W.TXT"))] if not why else []
        if have("fmt"):
            cmds.append(("fmt", ["sh", "-c", "fmt -w 62 BIG.866LF.TXT >FMT.OUT"]))
        if have("par"):
            cmds.append(("par", ["sh", "-c", "par 62j <BIG.866LF.TXT >PAR.OUT"]))
        t, err = self.hyperfine(cmds, prepare=f"cp {shlex.quote(self.path('BIG.TXT'))} {shlex.quote(self.path('W.TXT'))}")
        s = t.get("skriban", why or err)
        par_rc, _, _ = run("par 62j <BIG.866LF.TXT >/dev/null", cwd=self.work) if have("par") else (-1, "", "")
        self.row("reformat every paragraph (justify, hyphenate) and save", s, "`fmt -w 62`",
                 t.get("fmt", err or "fmt not installed"), note + "fmt neither hyphenates nor justifies")
        self.row("reformat every paragraph (justify, hyphenate) and save", s, "`par 62j`",
                 t.get("par", err or "par not installed") if par_rc == 0 else f"par failed (status {par_rc})",
                 "par justifies, does not hyphenate")

    def row_paginate(self):
        log("paginate")
        keys = self.write_keys("PAGES.KEYS", PAGINATE_KEYS)
        self.restore()
        screen = self.path("pages.screen")
        rc, _, se = run(self.skr_cmd(keys, "W.TXT", screen=screen), cwd=self.work)
        shown = self.line_count_shown(screen)
        why = "" if rc == 0 and shown > 30000 else f"no page breaks were set (status {rc}, lines {shown})"
        t, err = self.hyperfine([("skriban", self.skr_cmd(keys, "W.TXT"))]) if not why else ({}, why)
        self.row("paginate the whole text (no save)", t.get("skriban", err), "-", "",
                 f"{shown - 30000} page-break lines set" if not why else "")

    def row_print_pdf(self):
        log("print to PDF")
        keys = self.write_keys("PRINT.KEYS", "{F10}" + pick(MAIN_TEXT) + "{END}{ENTER}{ENTER}")
        self.restore()
        skr = ["env", "SKRIBAN_PRINTER=OUT.pdf"] + self.skr_cmd(keys, "W.TXT")
        rc, _, se = run(skr, cwd=self.work)
        pages = -1
        if have("pdfinfo") and os.path.exists(self.path("OUT.pdf")):
            _, so, _ = run(["pdfinfo", self.path("OUT.pdf")], cwd=self.work)
            m = re.search(r"Pages:\s+(\d+)", so)
            pages = int(m.group(1)) if m else -1
        why = "" if rc == 0 and pages > 0 else f"no PDF was printed (status {rc}) {se.strip()[:80]}"
        cmds = [("skriban", skr)] if not why else []
        peer = "`enscript` + `ps2pdf`"
        if have("enscript") and have("ps2pdf"):
            cmds.append(("enscript", ["sh", "-c", "enscript -q -B -p ENS.ps BIG.866LF.TXT && ps2pdf ENS.ps ENS.pdf"]))
        t, err = self.hyperfine(cmds, runs=min(self.runs, 3))
        self.row("print the 2 MB text to PDF through the stand-in printer", t.get("skriban", why or err), peer,
                 t.get("enscript", err or "enscript or ps2pdf not installed"),
                 f"{pages} pages; the same text, no fonts, no justification for the peer" if not why else "")

    def row_replace(self):
        log("replace")
        try:
            with open(self.path("WORD"), encoding="utf-8") as f:
                word = f.read().strip()
        except OSError:
            word = "для"
        replacement = "ради"
        keys = self.write_keys("REPLACE.KEYS", replace_keys(word, replacement) + SAVE_KEYS)
        self.restore()
        rc, _, se = run(self.skr_cmd(keys, "W.TXT"), cwd=self.work)
        sed = f"sed 's/{word}/{replacement}/g' BIG.UTF8.TXT >SED.OUT"
        run(sed, cwd=self.work)
        mine = decode_cp866_lines(self.path("W.TXT"))
        theirs = read_utf8(self.path("SED.OUT"))
        count = read_utf8(self.path("BIG.UTF8.TXT")).count(word)
        saved = os.path.exists(self.path("W.bak"))
        if rc != 0 or not saved:
            why, note = f"the replace did not run (status {rc}) {se.strip()[:80]}", ""
        elif mine.count(word) != 0:
            why, note = f"{mine.count(word)} of {count} '{word}' left after SHIFT-F2", ""
        else:
            why = ""
            note = f"'{word}' -> '{replacement}', {count} times; " + \
                ("same text as sed's" if mine == theirs else "the text differs from sed's")
        cmds = [("skriban", self.skr_cmd(keys, "W.TXT"))] if not why else []
        cmds.append(("sed", ["sh", "-c", sed]))
        t, err = self.hyperfine(cmds, prepare=f"cp {shlex.quote(self.path('BIG.TXT'))} {shlex.quote(self.path('W.TXT'))}")
        self.row("replace a frequent word everywhere (SHIFT-F2) and save", t.get("skriban", why or err), "`sed s///g`",
                 t.get("sed", err), note)

    def row_cut_paste(self):
        log("cut and paste")
        moved = 10000
        # F3 marks the first line; PGDN moves the cursor by the window's
        # rows less one (20 lines), DOWN by one, so that the block ends on
        # line 10,000; CTRL-F3 cuts it into the Pocket, SHIFT-DOWN goes past
        # the last line, CTRL-F4 pastes the Pocket there.
        steps = moved - 1
        marking = "{F3}" + "{PGDN}" * (steps // 20) + "{DOWN}" * (steps % 20)
        moving = marking + "{CTRL-F3}{SHIFT-DOWN}{CTRL-F4}" + SAVE_KEYS
        with open(self.path("BIG.TXT"), "rb") as f:
            lines = f.read().split(b"\r\n")[:-1]
        wanted = lines[moved:] + lines[:moved]
        variants = [("", "graphics mode"), ("{SHIFT-F9}", "text mode")]
        cmds, checks = [], {}
        for i, (prefix, mode) in enumerate(variants):
            keys = self.write_keys(f"MOVE{i}.KEYS", prefix + moving)
            self.restore()
            rc, _, se = run(self.skr_cmd(keys, "W.TXT"), cwd=self.work)
            with open(self.path("W.TXT"), "rb") as f:
                got = f.read().split(b"\r\n")[:-1]
            ok = rc == 0 and got == wanted
            checks[mode] = "" if ok else \
                f"the lines were not moved as sed moves them (status {rc}, {len(got)} lines) {se.strip()[:80]}"
            if ok:
                cmds.append((mode, self.skr_cmd(keys, "W.TXT")))
        sed = f"sed -e '1,{moved}{{H;d}}' -e '${{p;x;s/^\\n//}}' BIG.UTF8.TXT >SEDMOVE.OUT"
        cmds.append(("sed", ["sh", "-c", sed]))
        if have("vim"):
            cmds.append(("vim", ["vim", "-u", "NONE", "-N", "-es", "-i", "NONE", "-n", "-c", f"1,{moved}d|$put",
                                 "-c", "w! VIMMOVE.OUT", "-c", "q!", "BIG.UTF8.TXT"]))
        t, err = self.hyperfine(cmds, prepare=f"cp {shlex.quote(self.path('BIG.TXT'))} {shlex.quote(self.path('W.TXT'))}")
        utf8 = read_utf8(self.path("BIG.UTF8.TXT")).split("\n")[:-1]
        peer_wanted = utf8[moved:] + utf8[:moved]
        peer_ok = {"sed": read_utf8(self.path("SEDMOVE.OUT")).split("\n")[:-1] == peer_wanted,
                   "vim": have("vim") and read_utf8(self.path("VIMMOVE.OUT")).split("\n")[:-1] == peer_wanted}
        for prefix, mode in variants:
            why = checks[mode]
            s = t.get(mode, why or err)
            op = f"cut the first 10,000 lines, paste them after the last and save, {mode}"
            note = "marked with F3, PGDN and DOWN: the window is redrawn at every PGDN" if not why else ""
            self.row(op, s, "`sed` (hold space)",
                     t.get("sed", err) if peer_ok["sed"] else "sed did not move the lines", note)
            self.row(op, s, "`vim -es`, `:1,10000d|$put`",
                     (t.get("vim", err) if peer_ok["vim"] else "vim did not move the lines")
                     if have("vim") else "vim not installed")

    def row_typing(self):
        log("typing")
        with open(self.path("TYPE.KEYS"), encoding="utf-8") as f:
            prose = f.read()
        with open(self.path("TYPE.UTF8.TXT"), encoding="utf-8") as f:
            chars = len(f.read())
        vim = ["vim", "-u", "NONE", "-N", "-es", "-i", "NONE", "-n", "-c", "set tw=62", "-c",
               'exe "normal! i" . join(readfile("TYPE.UTF8.TXT"), "\\r")', "-c", "w! VIM.OUT", "-c", "q!"]
        # A new file greets with "no such file" and a key; ESC answers it.
        # The screen mode the machine gets by default (graphics on a VGA with
        # the screen fonts), and text mode (SHIFT-F9) for the second row.
        variants = [("", "graphics mode"), ("{SHIFT-F9}", "text mode")]
        cmds, checks = [], {}
        for i, (prefix, mode) in enumerate(variants):
            keys = self.write_keys(f"TYPING{i}.KEYS", "{ESC}" + prefix + prose + SAVE_KEYS)
            self.restore()
            screen = self.path(f"typing{i}.screen")
            rc, _, se = run(self.skr_cmd(keys, "N.TXT", screen=screen), cwd=self.work)
            lines = decode_cp866_lines(self.path("N.TXT")).split("\n")
            long_lines = sum(1 for l in lines if len(l) > 62)
            shown = "mode text" if "mode text" in read_utf8(screen) else "mode graphics"
            ok = rc == 0 and len(lines) > 100 and long_lines * 100 <= len(lines) and mode.split()[0] in shown
            checks[mode] = (ok, f"{len(lines) - 1} lines typed" if ok else
                            f"the prose was not typed, wrapped at 62 and saved in {mode} "
                            f"(status {rc}, {len(lines) - 1} lines, {long_lines} longer than 62, {shown})")
            if ok:
                cmds.append((mode, self.skr_cmd(keys, "N.TXT")))
        if have("vim"):
            cmds.append(("vim", vim))
        t, err = self.hyperfine(cmds, runs=max(3, self.runs // 3),
                                prepare=f"rm -f {shlex.quote(self.path('N.TXT'))} {shlex.quote(self.path('N.bak'))}")
        vim_lines = count_lines(self.path("VIM.OUT")) if have("vim") else 0
        for prefix, mode in variants:
            ok, note = checks[mode]
            self.row(f"type {chars // 1024} KB of prose in DOC mode (auto-wrap at 62) and save, {mode}",
                     t.get(mode, err) if ok else note, "`vim -u NONE -es`, `tw=62`",
                     t.get("vim", err or "vim not installed"), f"{note}; vim {vim_lines}" if ok else "")

    def row_memory(self):
        log("peak memory")
        empty = self.path("EMPTY.KEYS")
        self.restore()
        tm = "/usr/bin/time"
        if not os.path.exists(tm):
            self.row("peak memory, the 2 MB text open in one window", "GNU time not installed", "", "", unit="MB")
            return

        def peak(cmd):
            values = []
            for _ in range(3):
                out = self.path("rss")
                if os.path.exists(out):
                    os.remove(out)
                rc, _, _ = run(cmd(out), cwd=self.work)
                if rc != 0:
                    return f"did not run (status {rc})"
                try:
                    with open(out) as f:
                        values.append(int(f.read().split()[-1]) / 1024.0)
                except (OSError, ValueError, IndexError):
                    return "not measured"
            return statistics.median(values)

        s = peak(lambda out: [tm, "-f", "%M", "-o", out] + self.skr_cmd(empty, "W.TXT"))
        peers = {}
        if have("vim") and have("script"):
            peers["vim"] = peak(lambda out: ["script", "-qec", f"{tm} -f %M -o {out} vim -u NONE -N -n -i NONE -c q BIG.UTF8.TXT", "/dev/null"])
        if have("nano") and have("script"):
            peers["nano"] = peak(lambda out: ["sh", "-c", f"printf '\\030' | script -qec '{tm} -f %M -o {out} nano --ignorercfiles BIG.UTF8.TXT' /dev/null"])
        for p in ("vim", "nano"):
            self.row("peak memory (max RSS), the 2 MB text open in one window", s, p,
                     peers.get(p, f"{p} not installed"), unit="MB")

    # ---------------------------------------------------------- micro rows
    def micro_rows(self):
        log("micro benchmarks")
        if not self.a.bench or not os.path.exists(self.a.bench):
            for op in ("the allocator on the line-sized request mix", "a terminal frame for one typed character"):
                self.row(op, "the benchmark program was not built", "", "")
            return
        out = self.path("micro.json")
        rc, _, se = run([self.a.bench, "--benchmark_filter=AllocFree|BM_FrameTypedCharacter",
                         "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true",
                         "--benchmark_out_format=json", "--benchmark_out=" + out], cwd=self.work)
        medians = {}
        try:
            with open(out) as f:
                for b in json.load(f)["benchmarks"]:
                    if b.get("aggregate_name") == "median":
                        medians[b["run_name"]] = b
        except (OSError, ValueError, KeyError):
            pass
        heap, mal = medians.get("Heap/AllocFree"), medians.get("Malloc/AllocFree")
        if heap and mal:
            self.row("the allocator: free one block and allocate one, line-sized mix", 1e9 / heap["items_per_second"],
                     "malloc/free", 1e9 / mal["items_per_second"], "4,000 live blocks", unit="ns")
        else:
            self.row("the allocator: free one block and allocate one, line-sized mix",
                     f"benchmark did not run (status {rc})", "malloc/free", "")
        for arg, label in (("0", "16 colours"), ("1", "true colour")):
            b = medians.get("BM_FrameTypedCharacter/" + arg)
            if b:
                self.row(f"a terminal frame for one typed character ({label})", to_ns(b) / 1000.0, "-", "",
                         f"{b.get('bytes_per_frame', 0):.0f} bytes written", unit="us")
            else:
                self.row(f"a terminal frame for one typed character ({label})", "benchmark did not run", "-", "")

    def all_micro(self):
        """Every benchmark of the areas once, for the record."""
        if not self.a.bench or not os.path.exists(self.a.bench):
            return
        out = self.path("all.json")
        run([self.a.bench, "--benchmark_out_format=json", "--benchmark_out=" + out], cwd=self.work, timeout=1800)
        try:
            with open(out) as f:
                for b in json.load(f)["benchmarks"]:
                    if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
                        continue
                    counters = {k: v for k, v in b.items()
                                if k not in ("name", "run_name", "run_type", "repetitions", "repetition_index",
                                             "threads", "iterations", "real_time", "cpu_time", "time_unit",
                                             "family_index", "per_family_instance_index", "aggregate_name",
                                             "aggregate_unit", "error_occurred", "error_message")
                                and isinstance(v, (int, float))}
                    err = b.get("error_message", "") if b.get("error_occurred") else ""
                    if any(m[0] == b["name"] for m in self.micro):
                        continue
                    self.micro.append((b["name"], to_ns(b), counters, err))
        except (OSError, ValueError, KeyError) as e:
            self.notes.append(f"the micro benchmarks did not report: {e}")


# ------------------------------------------------------------- utilities
def to_ns(b):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def fmt_value(v, unit):
    if not isinstance(v, (int, float)):
        return "" if v is None else str(v)
    if unit == "s":
        return f"{v * 1000:.1f} ms" if v < 1 else f"{v:.2f} s"
    if unit == "MB":
        return f"{v:.1f} MB"
    if unit == "ns":
        return f"{v:.1f} ns"
    if unit == "us":
        return f"{v:.2f} µs"
    return f"{v:g} {unit}"


def files_equal(a, b):
    try:
        with open(a, "rb") as f, open(b, "rb") as g:
            return f.read() == g.read()
    except OSError:
        return False


def count_lines(p):
    try:
        with open(p, "rb") as f:
            return f.read().count(b"\n")
    except OSError:
        return 0


def decode_cp866_lines(p):
    # A new text follows the locale: UTF-8 with LF under a UTF-8 locale,
    # else CP866 with CR LF.
    try:
        with open(p, "rb") as f:
            data = f.read()
    except OSError:
        return ""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        text = data.decode("cp866")
    return text.replace("\r\n", "\n")


def read_utf8(p):
    try:
        with open(p, encoding="utf-8") as f:
            return f.read()
    except OSError:
        return ""


def first_line(cmd):
    rc, so, se = run(cmd)
    text = (so or se).strip().splitlines()
    return text[0] if text else "?"


def machine():
    cpu = "?"
    mem = "?"
    try:
        with open("/proc/cpuinfo") as f:
            m = re.search(r"model name\s*:\s*(.*)", f.read())
            cpu = m.group(1).strip() if m else platform.processor() or "?"
        with open("/proc/meminfo") as f:
            m = re.search(r"MemTotal:\s*(\d+)", f.read())
            mem = f"{int(m.group(1)) / 1024 / 1024:.1f} GB" if m else "?"
    except OSError:
        pass
    osname = platform.system()
    try:
        with open("/etc/os-release") as f:
            m = re.search(r'PRETTY_NAME="?([^"\n]*)', f.read())
            osname = m.group(1) if m else osname
    except OSError:
        pass
    return [("processors (nproc)", str(os.cpu_count())), ("CPU", cpu), ("memory", mem),
            ("OS", f"{osname}, kernel {platform.release()}")]


def versions():
    tools = [("hyperfine", ["hyperfine", "--version"]), ("vim", ["vim", "--version"]),
             ("nano", ["nano", "--version"]), ("fmt", ["fmt", "--version"]), ("sed", ["sed", "--version"])]
    out = []
    for n, c in tools:
        if have(n):
            v = first_line(c)
            out.append(("", v) if v.lower().startswith(n) else (n, v))
    if have("par"):
        rc, so, se = run("dpkg-query -W -f='${Version}' par")
        out.append(("par", so.strip() or "?"))
    return out


def table(rows):
    lines = ["| operation | SKRIBAN | peer | peer's median | SKRIBAN / peer | note |",
             "|---|---:|---|---:|---:|---|"]
    for r in rows:
        lines.append("| " + " | ".join(c.replace("|", "\\|") for c in r) + " |")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--skriban", required=True)
    ap.add_argument("--bench", default="")
    ap.add_argument("--work", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", "10")))
    ap.add_argument("--build-note", default="")
    a = ap.parse_args()
    a.skriban = os.path.abspath(a.skriban)
    if a.bench:
        a.bench = os.path.abspath(a.bench)
    b = Bench(a)
    started = time.time()
    inputs_ok = os.path.exists(b.path("BIG.TXT"))
    steps = [b.row_open_quit, b.row_load_save, b.row_encodings, b.row_reformat, b.row_paginate, b.row_print_pdf, b.row_replace,
             b.row_cut_paste, b.row_typing, b.row_memory, b.scale_rows, b.micro_rows, b.all_micro]
    if os.environ.get("BENCH_ONLY") == "scale":
        steps = [b.scale_rows]
    if os.environ.get("BENCH_ONLY") == "encodings":
        steps = [b.row_encodings]
    if not os.path.exists(a.skriban):
        b.notes.append(f"the program was not built ({a.build_note or a.skriban}): its rows are empty")
    for step in steps:
        if not inputs_ok and step not in (b.micro_rows, b.all_micro):
            continue
        try:
            step()
        except Exception as e:   # one broken row must not end the report
            b.notes.append(f"{step.__name__}: {type(e).__name__}: {e}")
            log(f"  {step.__name__} failed: {e}")
    if not inputs_ok:
        b.notes.append("the inputs could not be prepared: the whole-program rows did not run")

    stats = {}
    try:
        with open(b.path("STATS"), encoding="utf-8") as f:
            stats = dict(l.strip().split("=", 1) for l in f if "=" in l)
    except OSError:
        pass

    md = ["# Performance", "",
          "Written by `bench/run` (do not edit by hand): SKRIBAN's release build side by side with the "
          "tools people use instead, on the same input in the same run.  Times are medians of "
          f"{a.runs} runs of the whole process (hyperfine, no shell, nothing subtracted; typing: "
          f"{max(3, a.runs // 3)} runs), unless the row says otherwise; the ratio is SKRIBAN's time "
          "over the peer's (above 1: SKRIBAN is slower).", "",
          f"Run of {time.strftime('%Y-%m-%d %H:%M', time.localtime(started))}, "
          f"{(time.time() - started) / 60:.1f} minutes.", "",
          "## Machine", ""]
    md += [f"- {k}: {v}" for k, v in machine()]
    md += ["", "Peers: " + "; ".join(f"{n} {v}".strip() for n, v in versions()) + ".", "",
           "## Input", "",
           f"`BIG.TXT`: {stats.get('lines', '?')} CP866 lines with CR LF, {stats.get('bytes', '?')} bytes, "
           f"made by `bench/inputs/make_inputs.py` from the {stats.get('paragraphs', '?')} prose paragraphs "
           "of the Russian Debian FAQ (package debian-faq-ru), wrapped at "
           f"{stats.get('wrap_width', '?')} columns with a blank line between paragraphs and repeated to "
           "the length.  `cat` and `cp` read that very file; vim, nano and sed its UTF-8 twin with LF "
           "line ends; fmt and par the CP866 text with LF line ends (they count bytes, so one byte is one "
           "column there, as in SKRIBAN).  The typing row types "
           f"{stats.get('typed_chars', '?')} characters in {stats.get('typed_paragraphs', '?')} paragraphs "
           "(ENTER after each) into a new file.  SKRIBAN runs headless from a key file "
           "(`skriban -L --keys=FILE`), the default settings: DOC mode, justification and hyphenation "
           "on, right margin 62.", "",
           "## Results", "", table(b.rows), ""]
    if b.notes:
        md += ["Notes:", ""] + [f"- {n}" for n in b.notes] + [""]
    if b.encoding_rows:
        md += ["## Encodings", "",
               "Load + save (one character typed and erased, then Text > Save) of `BIG.UTF8.TXT`, the UTF-8 "
               "twin of `BIG.TXT` with LF line ends, against the same run on `BIG.TXT` in CP866 with CR LF, "
               "and against glibc's `iconv` converting the UTF-8 text to CP866 and back in a pipe.  "
               "A short run of these rows alone: `BENCH_ONLY=encodings bench/rows.py --skriban BIN --work DIR "
               "--out FILE` in a directory of inputs made by `bench/inputs/make_inputs.py DIR`.", "", table(b.encoding_rows), ""]
    if b.scale_table:
        md += ["## Scaling", "",
               "The same operations on texts of every size (the prose of `BIG.TXT` repeated, made by "
               "`bench/inputs/scale_inputs.py`; `BENCH_SIZES` chooses the sizes): SKRIBAN's time / the "
               "peer's = **ratio**, medians of 3 runs at 20 MB and above; the last column is SKRIBAN's "
               "time per MB at each size.  vim opens the UTF-8 twin in Ex mode (`vim -u NONE -es -c q`), "
               "no terminal.", "", *b.scale_table, ""]
        md += [f"- {n}" for n in b.scale_notes] + [""]
    if b.micro:
        md += ["## Every micro benchmark of the areas (one run each)", "",
               "| benchmark | time per iteration | counters |", "|---|---:|---|"]
        for name, ns, counters, err in b.micro:
            c = ", ".join(f"{k} {v:.4g}" for k, v in counters.items())
            t = err and f"skipped: {err}" or (f"{ns / 1e6:.3f} ms" if ns >= 1e5 else f"{ns / 1e3:.3f} µs")
            md.append(f"| {name} | {t} | {c} |")
        md.append("")
    # The hyphenation test against the hyphen-ru patterns on the words of the
    # benchmark text (a quality figure, not a time).
    hq = os.path.join(os.path.dirname(a.skriban), "hyphen_quality")
    if os.path.exists(hq):
        rc, out, err = run([hq])
        lines = [l.strip() for l in out.splitlines() if l.strip()]
        md += ["## Hyphenation quality", "",
               "`hyphen_quality`: the words (four letters or more) of the benchmark's prose, each break the "
               "hyphenation test allows compared with the breaks of the hyph_ru_RU patterns of hyphen-ru "
               "(libhyphen), both keeping two letters on each side.", ""]
        md += ([f"    {l}" for l in lines] if rc == 0 and lines else [f"not measured: {err.strip()[:120]}"]) + [""]
    closing = os.path.join(HERE, "performance_notes.md")
    if os.path.exists(closing):
        with open(closing, encoding="utf-8") as f:
            md += ["## Where SKRIBAN is behind, and what would close the gap", "", f.read().strip(), ""]
    text = "\n".join(md)
    with open(a.out, "w", encoding="utf-8") as f:
        f.write(text)
    print(table(b.rows))
    for n in b.notes:
        print("note:", n)
    print(f"\nwritten to {a.out}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Exception as e:   # the benchmark never fails the caller
        print(f"bench: {type(e).__name__}: {e}", file=sys.stderr)
        sys.exit(0)
