#!/usr/bin/python3
"""Prints the benchmark table from the RESULT and PEAK lines of quorvel_bench and peers.py.

usage: report.py RESULTS_FILE...
"""
import sys


def read(paths):
    results, peaks = [], {}
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                words = line.split()
                if not words or words[0] not in ("RESULT", "PEAK"):
                    continue
                fields = dict(w.split("=", 1) for w in words[1:] if "=" in w)
                if words[0] == "RESULT":
                    results.append(fields)
                else:
                    peaks[fields["workload"]] = fields
    return results, peaks


def find(results, workload, heap=False, **match):
    for r in results:
        if (r.get("workload") == workload and (r.get("heap") == "1") == heap
                and all(r.get(k) == v for k, v in match.items())):
            return r
    return None


def mb(chars):
    return int(chars) / 1e6


def main():
    results, peaks = read(sys.argv[1:])
    rows = []
    failed = [r for r in results if r.get("ok") == "0"]

    def peak_cell(name, input_chars=None):
        p = peaks.get(name)
        if not p:
            return "-"
        peak = int(p["peak_ws"]) / 1e6
        growth = (int(p["peak_ws"]) - int(p["start_ws"])) / 1e6
        text = f"{peak:.0f} MB (+{growth:.0f} MB"
        if input_chars:
            text += f", {growth / mb(input_chars):.1f}x input"
        return text + ")"

    def allocs(r):
        return r.get("allocs_per_item", "-") if r else "-"

    def timed(label, name, peer_name, peer_label, unit_chars, peak, **match):
        e = find(results, name, **match)
        if not e:
            return
        if e.get("missing"):
            rows.append([label, "not available yet"] + ["-"] * 6)
            return
        ep = find(results, name, heap=True, **match)
        peer = find(results, peer_name) if peer_name else None
        if unit_chars:
            fmt = lambda r: f"{mb(r['chars']) / float(r['seconds']):.1f} MB/s"
        else:
            fmt = lambda r: f"{float(r['seconds']) * 1e3:.1f} ms"
        ratio = lambda r: f"{float(peer['seconds']) / float(r['seconds']):.3g}" if r and peer else "-"
        rows.append([label, fmt(e), fmt(ep) if ep else "-",
                     (fmt(peer) + " " + peer_label) if peer else "-", ratio(e), ratio(ep),
                     allocs(e), peak])

    t = find(results, "table")
    timed("table, 1000x10 cells (foreach, html)", "table", "table-jinja2", "Jinja2", False,
          peak_cell("table"))
    sizes = [r for r in results if r.get("workload") == "scaling" and r.get("heap") != "1"]
    base = float(sizes[0]["seconds"]) / int(sizes[0]["size"]) if sizes else 1
    for s in sizes:
        n = int(s["size"])
        per = float(s["seconds"]) / n
        sp = find(results, "scaling", heap=True, size=s["size"])
        rows.append([f"scaling, {n:,} items (per item)", f"{per * 1e9:.0f} ns",
                     f"{float(sp['seconds']) / n * 1e9:.0f} ns" if sp else "-", "-",
                     f"{per / base:.2f} of first", "-", allocs(s),
                     peak_cell("scaling") if s is sizes[-1] else "-"])
    x = find(results, "xml-module")
    if x:
        timed(f"xml parse, XML module ({mb(x['chars']):.3g} MB)", "xml-module", "xml-rapidxml",
              "RapidXML", True, peak_cell("xml-module", x["chars"]))
    x = find(results, "xml")
    timed(f"xml decode xmltree ({mb(x['chars']):.3g} MB)" if x and x.get("chars") else "xml decode xmltree",
          "xml", "xml-rapidxml", "RapidXML", True,
          peak_cell("xml", x["chars"]) if x and x.get("chars") else "-")
    c, p = find(results, "csv"), find(results, "csv-python")
    if c:
        if p and (p["items"] != c["items"] or p["fields"] != c["fields"]):
            failed.append({"csv": "the peer read other records", **p})
        timed(f"csv decode csvlines ({mb(c['chars']):.3g} MB)", "csv", "csv-python", "Python csv",
              True, peak_cell("csv", c["chars"]))
    q = find(results, "parse")
    if q:
        timed(f"parse template ({mb(q['chars']):.3g} MB)", "parse", None, "", True,
              peak_cell("parse", q["chars"]))

    w = find(results, "whole")
    if w:
        rows_count = int(w["items"]) // 6
        timed(f"whole process, CSV {rows_count:,}x6 to HTML page", "whole", "whole-python",
              "python3+Jinja2", False, "-")
        p = find(results, "whole-python")
        if p:
            rows[-1][-1] = (f"processor {float(w['cpu_seconds']):.2f} s against "
                            f"{float(p['cpu_seconds']):.2f} s")
            if "page_faults" in w and "page_faults" in p:
                rows[-1][-1] += (f", {int(w['page_faults']):,} page faults against "
                                 f"{int(p['page_faults']):,}")

    head = ["workload", "Quorvel", "heap*", "peer", "ratio", "heap*", "allocs/item", "peak memory"]
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
    print()
    print("ratio: peer time / Quorvel time (above 1: Quorvel is faster); for scaling, the time per")
    print("item against the smallest size. *heap: the same program with every block from Wine's heap")
    print("instead of the program's small-block allocator (for comparison).")
    print("allocs/item: operator new calls per item (cell, item, element, field, parse part).")
    print("peak memory: peak working set of a fresh process running that workload once, its growth")
    print("over the start (Wine's own share), and that growth against the input size in characters.")
    print("whole process: wall-clock time of Quorvel.exe under Wine from its command line (start-up")
    print("included) against one python3 process (csv module and Jinja2); its last column holds the")
    print("processor time of both processes (user and system), which the machine's load moves less,")
    print("and their page faults (each a fresh page of memory touched).")
    for r in failed:
        print(f"CHECK FAILED: {r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
