#!/usr/bin/env python3
"""Times musicxml_convert of a small MusicXML file to .kstx and PDF, the whole process from its
start: the libraries it loads and the fonts it reads count with its own work.

Usage: convert_time.py BUILD_DIR [OTHER_BUILD_DIR] [--runs N] [--file FILE.musicxml]
(BUILD_DIR holds a Release musicxml_convert; `scripts/bench convert_time` builds it and runs this.)

With a second build folder the two run in pairs, alternating which goes first, so that both see
the same machine; prints the median wall and CPU time (user + system) of each, their ratio, and
the machine's load. Runs on a display of its own (Xvfb), in a home of its own that the first,
uncounted run of each prepares. Exits non-zero when a run fails."""
import argparse
import os
import statistics
import subprocess
import sys
import time

from start_time import display_and_folder

# needs: musicxml_convert

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_FILE = os.path.join(ROOT, "tests", "fixtures", "musicxml", "read", "cross-staff.musicxml")


def run(tool, source, out, env):
    """(wall seconds, cpu seconds) of one conversion."""
    cmd = [tool, source, os.path.join(out, "out.kstx"), os.path.join(out, "out.pdf")]
    began = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    err = proc.stderr.read().decode(errors="replace")
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - began
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"convert_time: {' '.join(cmd)} failed ({code}):\n{err}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--file", default=DEFAULT_FILE)
    args = parser.parse_args()
    tools = [os.path.join(os.path.abspath(b), "musicxml_convert") for b in args.builds[:2]]
    for tool in tools:
        if not os.access(tool, os.X_OK):
            sys.exit(f"convert_time: no musicxml_convert at {tool}")

    with display_and_folder("convert-time-") as (display, work):
        envs = []
        for i, tool in enumerate(tools):
            home = os.path.join(work, f"home-{i}")
            os.makedirs(home)
            envs.append(dict(os.environ, DISPLAY=display, KESTRUNE_HOME=home))
            run(tool, args.file, work, envs[i])
        walls = [[] for _ in tools]
        cpus = [[] for _ in tools]
        for r in range(args.runs):
            order = range(len(tools)) if r % 2 == 0 else reversed(range(len(tools)))
            for i in order:
                wall, cpu = run(tools[i], args.file, work, envs[i])
                walls[i].append(wall)
                cpus[i].append(cpu)
        print(f"{os.path.basename(args.file)} to .kstx and PDF, median of {args.runs} runs; "
              f"load {' '.join(open('/proc/loadavg').read().split()[:3])}")
        for i, tool in enumerate(tools):
            print(f"  {tool}: wall {statistics.median(walls[i]) * 1000:.0f} ms, "
                  f"cpu {statistics.median(cpus[i]) * 1000:.0f} ms")
        if len(tools) == 2:
            print(f"  second / first: wall {statistics.median(walls[1]) / statistics.median(walls[0]):.2f}, "
                  f"cpu {statistics.median(cpus[1]) / statistics.median(cpus[0]):.2f}")



if __name__ == "__main__":
    main()
