#!/usr/bin/python3
"""The Python peers of the benchmark: Jinja2 renders the table from a compiled template and
the csv module reads the CSV text, each on the inputs quorvel_bench wrote into the work
folder and timed inside Python (median of the runs after a warm-up). Prints RESULT lines
like quorvel_bench does.

usage: peers.py WORKDIR [--runs N] [--large-runs N] [--only table,csv]
"""
import argparse
import csv
import io
import json
import os
import statistics
import sys
import time

import jinja2

TABLE_TEMPLATE = (
    "<table>\n"
    "{% for row in rows %}<tr>{% for cell in row %}<td>{{ cell }}</td>{% endfor %}</tr>\n"
    "{% endfor %}</table>\n")


def median_seconds(warmups, runs, one_run):
    for _ in range(warmups):
        one_run()
    times = []
    for _ in range(max(runs, 1)):
        start = time.perf_counter()
        one_run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def result(**fields):
    print("RESULT " + " ".join(f"{k}={v}" for k, v in fields.items()), flush=True)


def run_table(work, runs):
    with open(os.path.join(work, "table-rows.json"), encoding="utf-8") as f:
        rows = json.load(f)
    # Autoescaping html-escapes every cell, as the engine's encode for:"html" does.
    env = jinja2.Environment(autoescape=True, keep_trailing_newline=True)
    template = env.from_string(TABLE_TEMPLATE)
    out = []
    seconds = median_seconds(3, runs * 3, lambda: out.append(template.render(rows=rows)))
    with open(os.path.join(work, "table-engine.html"), encoding="utf-8", newline="") as f:
        same = f.read() == out[-1]
    result(workload="table-jinja2", seconds=f"{seconds:.9g}",
           items=sum(len(r) for r in rows), ok=1 if same else 0)
    return same


def run_csv(work, runs):
    with open(os.path.join(work, "input.csv"), encoding="utf-8", newline="") as f:
        text = f.read()
    out = []
    seconds = median_seconds(1, runs, lambda: out.append(list(csv.reader(io.StringIO(text, newline="")))))
    records = out[-1]
    result(workload="csv-python", seconds=f"{seconds:.9g}", chars=len(text), items=len(records),
           fields=sum(len(r) for r in records), ok=1)
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--large-runs", type=int, default=3)
    parser.add_argument("--only", default="table,csv")
    args = parser.parse_args()
    only = args.only.split(",")
    ok = True
    if "table" in only:
        ok = run_table(args.work, args.runs) and ok
    if "csv" in only:
        ok = run_csv(args.work, args.large_runs) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
