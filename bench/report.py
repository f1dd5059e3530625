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


def find(results, workload, **match):
    for r in results:
        if r.get("workload") == workload and all(r.get(k) == v for k, v in match.items()):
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

    t, j = find(results, "table"), find(results, "table-jinja2")
    if t:
        e = float(t["seconds"])
        p = float(j["seconds"]) if j else None
        rows.append(["table (1000x10 cells, foreach + html)", f"{e * 1e3:.2f} ms",
                     f"{p * 1e3:.2f} ms Jinja2" if p else "-", f"{p / e:.2f}" if p else "-",
                     peak_cell("table")])
    sizes = [r for r in results if r.get("workload") == "scaling"]
    for s in sizes:
        n = int(s["size"])
        per = float(s["seconds"]) / n
        rows.append([f"scaling {n:,} items", f"{per * 1e9:.0f} ns/item", "-",
                     f"{per / (float(sizes[0]['seconds']) / int(sizes[0]['size'])):.2f} vs first",
                     peak_cell("scaling") if s is sizes[-1] else "-"])
    for name, label in (("xml-module", "xml parse, XML module"), ("xml", "xml decode xmltree")):
        x, r = find(results, name), find(results, "xml-rapidxml")
        if x and x.get("missing"):
            rows.append([label, "not available yet", "-", "-", "-"])
        elif x:
            rate = mb(x["chars"]) / float(x["seconds"])
            peer = mb(r["chars"]) / float(r["seconds"]) if r else None
            rows.append([f"{label} ({mb(x['chars']):.0f} MB)", f"{rate:.1f} MB/s",
                         f"{peer:.1f} MB/s RapidXML" if peer else "-",
                         f"{rate / peer:.3f}" if peer else "-", peak_cell(name, x["chars"])])
    c, p = find(results, "csv"), find(results, "csv-python")
    if c:
        rate = mb(c["chars"]) / float(c["seconds"])
        peer = mb(p["chars"]) / float(p["seconds"]) if p else None
        same = p and p["items"] == c["items"] and p["fields"] == c["fields"]
        rows.append([f"csv decode csvlines ({mb(c['chars']):.0f} MB)", f"{rate:.1f} MB/s",
                     f"{peer:.1f} MB/s Python csv" + ("" if same or not p else " (DIFFERENT RESULT)")
                     if peer else "-", f"{rate / peer:.2f}" if peer else "-",
                     peak_cell("csv", c["chars"])])
    q = find(results, "parse")
    if q:
        rate = mb(q["chars"]) / float(q["seconds"])
        rows.append([f"parse template ({mb(q['chars']):.0f} MB)", f"{rate:.1f} MB/s", "-", "-",
                     peak_cell("parse", q["chars"])])

    head = ["workload", "Quorvel", "peer", "ratio", "peak memory"]
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    line = "  ".join("-" * w for w in widths)
    print("  ".join(h.ljust(w) for h, w in zip(head, widths)))
    print(line)
    for r in rows:
        print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
    print()
    print("ratio: peer time / Quorvel time (above 1: Quorvel is faster); scaling: time per item")
    print("against the smallest size; peak memory: peak working set of a fresh process running")
    print("that workload once, its growth over the working set at the start (Wine's own share),")
    print("and that growth as a multiple of the input size in characters (the size of the file).")
    for r in failed:
        print(f"CHECK FAILED: {r}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
