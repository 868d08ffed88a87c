#!/usr/bin/env python3
"""Runs the headline benchmarks and compares each figure with its limit in bench/limits.txt.

usage: check.py BUILD_DIR [LIMITS_FILE]
(`scripts/bench --check` builds what limits.txt names in Release and runs this.)

Prints every figure beside its limit and then each one over its limit; exits 1 when any is over
or could not be measured. Times on a shared machine are noisy: the limits leave room for a
loaded machine and catch a doubling."""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_limits(path):
    """[(program, name, figure, limit, unit, at_least)] in the file's order; a limit written
    ">N" is the least a figure may be (a rate), any other the most."""
    rows = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 5:
                sys.exit(f"check: {path}:{number}: want PROGRAM NAME FIGURE LIMIT UNIT")
            program, name, figure, limit, unit = parts
            at_least = limit.startswith(">")
            rows.append((program, name, figure, float(limit.lstrip(">")), unit, at_least))
    return rows


def needed_targets(rows):
    """The build targets the rows need."""
    targets = []
    for program, *_ in rows:
        target = {"start_time": "Kestrune", "convert": "musicxml_convert"}.get(program, program)
        if target not in targets:
            targets.append(target)
    return targets


def run_benchmarks(build, program, names):
    """{benchmark name: its JSON record} of one Google Benchmark program, only the names asked."""
    gui = [] if os.environ.get("DISPLAY") or not shutil.which("xvfb-run") else ["xvfb-run", "-a"]
    # a name as the limits give it, without what the benchmark's own settings add
    # ("/iterations:3", "/min_time:2.000")
    settings = r"(/[a-z_]+:[0-9.]+)*"
    pattern = "^(" + "|".join(re.escape(n) for n in names) + ")" + settings + "$"
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        proc = subprocess.run(gui + [os.path.join(build, program), f"--benchmark_filter={pattern}",
                                     f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                              cwd=build, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            with open(out.name) as f:
                data = json.load(f)
        except (OSError, ValueError):
            print(f"  {program} gave no figures (exit {proc.returncode}): {proc.stderr.strip()[-400:]}")
            return {}
    return {re.sub(settings + "$", "", b["name"]): b for b in data.get("benchmarks", []) if not b.get("error_occurred")}


def convert_seconds(build, name):
    """Median wall seconds of musicxml_convert to .kstx and PDF of a generated PARTSxMEASURES score."""
    parts, measures = (int(x) for x in name.split("x"))
    work = tempfile.mkdtemp(prefix="bench-check-")
    try:
        xml = os.path.join(work, "score.musicxml")
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "musicxml_score.py"), str(parts), str(measures), xml],
                       check=True)
        walls = []
        for _ in range(3):
            began = time.monotonic()
            # printing needs a display
            gui = [] if os.environ.get("DISPLAY") or not shutil.which("xvfb-run") else ["xvfb-run", "-a"]
            subprocess.run(gui + [os.path.join(build, "musicxml_convert"), xml, os.path.join(work, "out.kstx"),
                            os.path.join(work, "out.pdf")], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            walls.append(time.monotonic() - began)
        return statistics.median(walls)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def start_seconds(build):
    """(median wall seconds, median CPU seconds) of the program's start, from start_time.py."""
    proc = subprocess.run([sys.executable, os.path.join(ROOT, "bench", "start_time.py"), build, "--runs", "5"],
                          capture_output=True, text=True)
    m = re.search(r"over \d+ runs, cpu (\d+) ms", proc.stdout)
    wall = re.search(r": (\d+) ms over", proc.stdout)
    if proc.returncode != 0 or m is None or wall is None:
        print(f"  start_time failed: {(proc.stdout + proc.stderr).strip()[-400:]}")
        return None
    return int(wall.group(1)) / 1000.0, int(m.group(1)) / 1000.0


def main():
    build = os.path.abspath(sys.argv[1])
    limits = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "bench", "limits.txt")
    rows = read_limits(limits)
    print(f"load: {' '.join(open('/proc/loadavg').read().split()[:3])}")

    # each program runs once, for all the benchmarks of it that are named
    results = {}
    for program in dict.fromkeys(r[0] for r in rows):
        names = list(dict.fromkeys(r[1] for r in rows if r[0] == program))
        if program == "start_time":
            results[program] = {"start": start_seconds(build)}
        elif program == "convert":
            results[program] = {n: convert_seconds(build, n) for n in names}
        else:
            results[program] = run_benchmarks(build, program, names)

    over = []
    print(f"{'benchmark':58} {'figure':18} {'value':>12} {'limit':>12}")
    for program, name, figure, limit, unit, at_least in rows:
        value = None
        got = results[program].get(name)
        if program == "start_time" and got is not None:
            value = got[0] if figure == "wall" else got[1]
        elif program == "convert" and got is not None:
            value = got
        elif got is not None:
            value = got.get(figure)
            # a time is in the unit the benchmark reports it in: the limit must say the same
            if figure in ("real_time", "cpu_time") and got.get("time_unit") != unit:
                sys.exit(f"check: {name} reports {got.get('time_unit')}, its limit says {unit}")
        shown = "-" if value is None else f"{value:.4g}"
        bound = (">" if at_least else "") + f"{limit:.4g}"
        print(f"{program + ' ' + name:58} {figure:18} {shown:>12} {bound:>12} {unit}")
        if value is None or (value < limit if at_least else value > limit):
            over.append((program, name, figure, shown, bound, unit))
    if over:
        print("\nover the limit:")
        for program, name, figure, shown, limit, unit in over:
            print(f"  {program} {name} {figure}: {shown} (limit {limit} {unit})")
        sys.exit(1)
    print("\nevery figure within its limit")


if __name__ == "__main__":
    main()
