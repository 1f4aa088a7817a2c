#!/usr/bin/env python3
"""The goal figures of one prnbench run, per docs page.

    prnbench --benchmark_repetitions=3 --benchmark_out=run.json --benchmark_out_format=json
    bench/figures.py run.json            # a Markdown table per docs page
    bench/figures.py run.json --misses   # only the benchmarks that missed
    bench/figures.py run.json --docs "NOTE"   # the tables into the docs pages

With --docs each page's section "## Benchmark goals in the last whole run"
is written anew (added at the page's end the first time), NOTE its first
paragraph (when and how the run was made).

Every run of a benchmark with a goal counts: its ratio is read from the
counters, or from the message of a run that missed ("ratio R (goal G)"),
and a miss shown in a run's label (after two runs that met the goal, or a
run of one iteration) is a miss too. A benchmark that reports aggregates
only is read from its "min" and "max" aggregates.
"""
import collections
import json
import re
import sys

# Which docs page holds each benchmark file's area.
PAGES = {
    "docs/framework.md": ["cst", "description", "devmode", "manager", "layout", "profile"],
    "docs/platform.md": ["gdi", "menu", "registry", "spooler_jobs", "window"],
    "docs/langmon.md": ["langmon_getpjl", "langmon_requests", "pjlparse", "pollonce", "portpath"],
    "docs/jobheader.md": ["jobheader", "injection"],
    "docs/host.md": ["scale", "render"],
}
FIGURES = re.compile(r"ratio (\S+) \(goal (at least )?([^)]+)\)")


def page_of(source):
    for page, files in PAGES.items():
        if source in files:
            return page
    return "docs/ui.md"


def sources():
    """Each benchmark function's file, from the BENCHMARK lines."""
    import glob
    import os
    found = {}
    here = os.path.dirname(os.path.abspath(__file__))
    for path in glob.glob(os.path.join(here, "*_bench.cpp")):
        name = os.path.basename(path)[: -len("_bench.cpp")]
        with open(path, encoding="utf-8") as text:
            for function in re.findall(r"BENCHMARK\((\w+)\)", text.read()):
                found[function] = name
    return found


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    misses_only = "--misses" in sys.argv[2:]
    with open(sys.argv[1], encoding="utf-8") as run:
        benchmarks = json.load(run)["benchmarks"]
    files = sources()
    rows = collections.OrderedDict()
    for b in benchmarks:
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate":
            # A benchmark that reports aggregates only: the least and the
            # most ratio over its repetitions (benchsupport::WithSpread).
            if b.get("aggregate_name") in ("min", "max") and "ratio" in b and "goal" in b:
                row = rows.setdefault(name, {"goal": None, "least": False, "ratios": [], "missed": False})
                row["ratios"].append(b["ratio"])
                row["goal"] = b["goal"]
                row["least"] = row["least"] or b.get("goal_at_least", 0) == 1
                if (b["ratio"] < b["goal"]) if row["least"] else (b["ratio"] > b["goal"]):
                    row["missed"] = True
            continue
        row = rows.setdefault(name, {"goal": None, "least": False, "ratios": [], "missed": False})
        message = b.get("error_message", "") if b.get("error_occurred") else b.get("label", "")
        figures = FIGURES.search(message)
        if figures and message.startswith("slower"):
            row["missed"] = True
            row["ratios"].append(float(figures.group(1)))
            row["goal"] = float(figures.group(3))
            row["least"] = figures.group(2) is not None
        elif "ratio" in b and "goal" in b:
            row["ratios"].append(b["ratio"])
            row["goal"] = b["goal"]
            row["least"] = row["least"] or b.get("goal_at_least", 0) == 1
        elif b.get("error_occurred"):
            row["missed"] = True
    pages = collections.OrderedDict()
    for name, row in rows.items():
        if row["goal"] is None or (misses_only and not row["missed"]):
            continue
        function = name.split("/")[0]
        pages.setdefault(page_of(files.get(function, "")), []).append((name, row))
    docs = "--docs" in sys.argv[2:]
    for page, entries in pages.items():
        lines = ["| benchmark | goal | min | max | met |", "|---|---|---|---|---|"]
        for name, row in entries:
            side = ">=" if row["least"] else "<="
            ratios = row["ratios"]
            low = f"{min(ratios):.3g}" if ratios else "-"
            high = f"{max(ratios):.3g}" if ratios else "-"
            lines.append(f"| `{name}` | {side} {row['goal']:g} | {low} | {high} | {'no' if row['missed'] else 'yes'} |")
        if docs:
            write_section(page, sys.argv[sys.argv.index("--docs") + 1], lines)
        else:
            print(page + "\n\n" + "\n".join(lines) + "\n")


HEADING = "## Benchmark goals in the last whole run"


def write_section(page, note, lines):
    import os
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", page)
    with open(path, encoding="utf-8") as text:
        content = text.read()
    section = f"{HEADING}\n\n{note}\n\n" + "\n".join(lines) + "\n"
    start = content.find(HEADING)
    if start < 0:
        content = content.rstrip("\n") + "\n\n" + section
    else:
        end = content.find("\n## ", start + len(HEADING))
        content = content[:start] + section + ("\n" + content[end + 1 :] if end >= 0 else "")
    with open(path, "w", encoding="utf-8") as text:
        text.write(content)


if __name__ == "__main__":
    main()
