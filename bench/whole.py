#!/usr/bin/python3
"""The whole-process workload of the benchmark: a CSV file of ROWS rows and 6 columns (quoted
fields, commas, quotation marks, line breaks inside fields, non-ASCII text) becomes an HTML
table page with every cell escaped, run as a user runs each tool: Quorvel.exe under Wine from
its command line, start-up included (BoxHelper answers the start-up notice, as in the
end-to-end tests), against one python3 process with the csv module and Jinja2. Each figure
is the median of the runs after a warm-up; both pages are checked to hold the CSV's cells.
Prints RESULT lines like quorvel_bench does.

usage: whole.py BUILD_DIR WORKDIR [--rows N] [--runs N]
"""
import argparse
import csv
import html
import os
import re
import resource
import statistics
import subprocess
import sys
import time

TEMPLATE = (
    '<#decode from:"csvlines" what:(input file:"rows.csv" fileencoding:"utf8") to:"rows"#>'
    '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Rows</title></head><body>\n<table>\n'
    '<#foreach in:"rows" value:"row" do:(#><tr><#foreach in:"row" value:"cell" '
    'do:(#><td><#encode for:"html" what:cell#></td><#)#></tr>\n<#)#></table>\n</body></html>\n')

PEER = r'''
import csv, sys, jinja2
PAGE = ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Rows</title></head><body>\n<table>\n'
        '{% for row in rows %}<tr>{% for cell in row %}<td>{{ cell }}</td>{% endfor %}</tr>\n'
        '{% endfor %}</table>\n</body></html>\n')
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
env = jinja2.Environment(autoescape=True, keep_trailing_newline=True)
with open(sys.argv[2], "w", encoding="utf-8", newline="") as f:
    f.write(env.from_string(PAGE).render(rows=rows))
'''

WORDS = ["plain", "Zürich", "naïve café", "ÅÄÖ åäö", "Ελληνικά", "日本語", "a, b", 'say "hi"',
         "<tag> & more", "x'y", "two\nlines", "tab\there", "€ 12,50", ""]


def make_rows(count):
    rows = []
    for r in range(count):
        rows.append([str(r + 1)] + [f"{WORDS[(r * 7 + c * 3) % len(WORDS)]} {r % 97}" if c % 2 else
                                    WORDS[(r + c * 5) % len(WORDS)] for c in range(1, 6)])
    return rows


def cells_of(page):
    out = []
    for row in re.findall(r"<tr>(.*?)</tr>", page, re.S):
        out.append([html.unescape(c) for c in re.findall(r"<td>(.*?)</td>", row, re.S)])
    return out


def read_text(path):
    data = open(path, "rb").read()
    for bom, enc in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
        if data.startswith(bom):
            return data[len(bom):].decode(enc)
    return data.decode("utf-8")


def timed(command, cwd):
    """Wall-clock seconds, the processor seconds (user and system) and the page faults of the
    process (with the processes it waited for: Wine's loader)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(command, cwd=cwd, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    faults = (after.ru_minflt - before.ru_minflt) + (after.ru_majflt - before.ru_majflt)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("work")
    parser.add_argument("--rows", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    build, work = os.path.abspath(args.build), os.path.join(os.path.abspath(args.work), "whole")
    os.makedirs(work, exist_ok=True)
    rows = make_rows(args.rows)
    with open(os.path.join(work, "rows.csv"), "w", encoding="utf-8", newline="") as f:
        csv.writer(f, lineterminator="\r\n", quoting=csv.QUOTE_MINIMAL).writerows(rows)
    with open(os.path.join(work, "page.qtpl"), "w", encoding="utf-8-sig", newline="") as f:
        f.write(TEMPLATE)
    with open(os.path.join(work, "peer.py"), "w", encoding="utf-8") as f:
        f.write(PEER)
    run, exe, helper = (os.path.join(build, n) for n in ("wine-run.sh", "bin/Quorvel.exe", "bin/BoxHelper.exe"))
    winwork = "Z:" + work.replace("/", "\\")

    def quorvel():
        for name in ("page.html", "stop"):
            if os.path.exists(os.path.join(work, name)):
                os.remove(os.path.join(work, name))
        # The helper answers the start-up notice; it is running before the program starts.
        box = subprocess.Popen([run, helper, winwork + "\\boxes.txt", "60000", "1",
                                "--stop=" + winwork + "\\stop", "--exe=Quorvel.exe"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        seconds = timed([run, exe, "/feedbackmode", "none", "/in", "page.qtpl", "/out", "page.html", "/go"], work)
        open(os.path.join(work, "stop"), "w").close()
        box.wait()
        return seconds

    def peer():
        return timed(["/usr/bin/python3", "peer.py", "rows.csv", "page-python.html"], work)

    times_q, times_p = [], []
    quorvel(), peer()  # warm-up: Wine's server and the file cache
    for _ in range(max(args.runs, 1)):
        times_q.append(quorvel())
        times_p.append(peer())
    expected = [[c.replace("\r\n", "\n") for c in r] for r in rows]
    got_q = cells_of(read_text(os.path.join(work, "page.html")).replace("\r\n", "\n"))
    got_p = cells_of(read_text(os.path.join(work, "page-python.html")).replace("\r\n", "\n"))
    ok_q, ok_p = got_q == expected, got_p == expected
    n = sum(len(r) for r in rows)
    for name, times, ok in (("whole", times_q, ok_q), ("whole-python", times_p, ok_p)):
        walls = [w for w, _, _ in times]
        print("RESULT workload=%s seconds=%.6g cpu_seconds=%.6g page_faults=%d items=%d ok=%d "
              "spread=%.3g-%.3g" %
              (name, statistics.median(walls), statistics.median([c for _, c, _ in times]),
               statistics.median([f for _, _, f in times]), n, ok, min(walls), max(walls)),
              flush=True)
    return 0 if ok_q and ok_p else 1


if __name__ == "__main__":
    sys.exit(main())
