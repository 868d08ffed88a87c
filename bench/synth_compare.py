#!/usr/bin/env python3
"""Renders one dense General MIDI song with synth_render and with FluidSynth, side by side.

Usage: synth_compare.py BUILD_DIR [--runs N] [--density D] [BANK.sf2 ...]
(BUILD_DIR holds a Release synth_render; `scripts/bench synth_compare` builds it and runs this.)

Makes the song with synth_song.py (density 2 unless told otherwise), then for each bank runs the
two renderers in pairs, alternating which goes first, and prints medians: process CPU time
(user + system, which a busy machine inflates less than the wall clock), wall time and peak
resident memory of each, the speed ratio, and synth_render's slowest block. The slowest block is
given twice: as measured (the worst of any run, which includes the machine's stalls) and as the
block's own cost (each block's least CPU time over the runs, then the slowest of those, overall and
among blocks where all 128 voices sound). Both render at 44.1 kHz with reverb, chorus and 128
voices. Exits non-zero when a renderer fails."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

# needs: synth_render

DEFAULT_BANKS = ["/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"]


def run(cmd):
    """Runs cmd; returns (cpu seconds, wall seconds, peak MB, stdout)."""
    start = time.monotonic()
    # One pipe for both streams, read to the end before the child is reaped: wait4 gives this
    # child's own usage, where the process's children total would mix the two renderers.
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    out = proc.stdout.read().decode(errors="replace")
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"synth_compare: {' '.join(cmd)} failed ({code}):\n{out}")
    return usage.ru_utime + usage.ru_stime, wall, usage.ru_maxrss / 1024.0, out


def number(pattern, text):
    m = re.search(pattern, text)
    return float(m.group(1)) if m else float("nan")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("banks", nargs="*", default=DEFAULT_BANKS)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--density", type=int, default=2)
    a = ap.parse_intermixed_args()
    # the larger default bank is optional (Debian fluid-soundfont-gm): compared when installed
    if a.banks == DEFAULT_BANKS:
        a.banks = [b for b in DEFAULT_BANKS if os.path.exists(b)] or DEFAULT_BANKS[:1]

    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory(prefix="synth_compare.") as tmp:
        song = os.path.join(tmp, "song.mid")
        subprocess.run([sys.executable, os.path.join(here, "synth_song.py"), song, str(a.density)], check=True)
        ours_wav, theirs_wav = os.path.join(tmp, "ours.wav"), os.path.join(tmp, "theirs.wav")
        blocks_txt = os.path.join(tmp, "blocks.txt")
        print(f"song: synth_song.py density {a.density}; {a.runs} paired runs per bank, medians; "
              f"load {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
        rows = []
        for bank in a.banks:
            ours_cmd = [os.path.join(a.build, "synth_render"), bank, song, ours_wav, blocks_txt]
            theirs_cmd = ["fluidsynth", "-ni", "-g", "1", "-r", "44100", "-o", "synth.polyphony=128",
                          "-R", "1", "-C", "1", "-F", theirs_wav, bank, song]
            ours, theirs = [], []
            least, voices_at = None, None  # per block: least CPU ms over the runs, voices sounding
            for i in range(a.runs):
                pair = [(ours_cmd, ours), (theirs_cmd, theirs)]
                for cmd, into in (pair if i % 2 == 0 else reversed(pair)):
                    into.append(run(cmd))
                    if cmd is ours_cmd:
                        with open(blocks_txt) as f:
                            times, voices_at = zip(*((float(t), int(v)) for t, v in (line.split() for line in f)))
                        least = list(times) if least is None else [min(x, y) for x, y in zip(least, times)]
            med = lambda runs, k: statistics.median(r[k] for r in runs)
            block = max(number(r"slowest block of \d+ frames ([\d.]+) ms", r[3]) for r in ours)
            full = [t for t, v in zip(least, voices_at) if v >= 128]
            synth_mb = statistics.median(number(r"synth memory ([\d.]+) MB", r[3]) for r in ours)
            rows.append((os.path.basename(bank), med(ours, 0), med(theirs, 0), med(ours, 1), med(theirs, 1),
                         med(ours, 2), med(theirs, 2), synth_mb, block, max(least), max(full, default=float("nan")),
                         max(voices_at)))
        print(f"{'bank':<16}{'CPU s ours':>11}{'FluidSynth':>11}{'speed-up':>9}{'wall ours':>10}{'FluidSynth':>11}"
              f"{'peak MB ours':>13}{'FluidSynth':>11}{'synth MB':>9}  slowest block ms: measured / own cost / own cost at 128 voices; most voices")
        for r in rows:
            print(f"{r[0]:<16}{r[1]:>11.2f}{r[2]:>11.2f}{r[2] / r[1]:>8.2f}x{r[3]:>10.2f}{r[4]:>11.2f}"
                  f"{r[5]:>13.1f}{r[6]:>11.1f}{r[7]:>9.1f}  {r[8]:.2f} / {r[9]:.2f} / {r[10]:.2f} of 11.61; {r[11]}")


if __name__ == "__main__":
    main()
