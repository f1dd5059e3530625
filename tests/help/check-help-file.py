#!/usr/bin/env python3
"""Checks the compiled help file against its sources.

  check-help-file.py CHM_FILE HELP_FOLDER

The file must hold the six topic pages that the program opens, every page that the contents
(toc.hhc) and the project's [FILES] list name, the style sheet and every picture a page shows;
and every local link of every page and of the contents and index must name a page or picture
that exists in the sources, and a section (id) that exists in that page.
The file's contents are listed with enum_chmLib (package libchm-bin). Prints one line per
problem and exits 1 when there is any.
"""
import html.parser
import os
import re
import subprocess
import sys

TOPICS = ["introduction.html", "command-line-usage.html", "main-window.html",
          "settings-window.html", "about-quorvel-window.html", "support.html"]


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets = []  # (file, section or "")
        self.ids = set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if attrs.get("id"):
            self.ids.add(attrs["id"])
        values = [attrs.get(key) for key in ("href", "src")]
        if tag == "param" and (attrs.get("name") or "").lower() == "local":
            values.append(attrs.get("value"))
        for value in values:
            if value and not re.match(r"^[a-z]+:", value):
                target, _, section = value.partition("#")
                self.targets.append((target, section))


def chm_names(chm):
    listing = subprocess.run(["enum_chmLib", chm], capture_output=True, text=True)
    if listing.returncode != 0:
        return None
    names = set()
    for line in listing.stdout.splitlines():
        match = re.search(r"normal file\s+/(.+)$", line)
        if match:
            names.add(match.group(1))
    return names


def read_links(path):
    links = Links()
    with open(path, encoding="utf-8") as f:
        links.feed(f.read())
    return links


def main():
    chm, folder = sys.argv[1], sys.argv[2]
    problems = []
    names = chm_names(chm) if os.path.getsize(chm) > 0 else None
    if names is None:
        print("%s cannot be listed" % chm)
        return 1
    wanted = set(TOPICS) | {"style.css"}
    toc = read_links(os.path.join(folder, "toc.hhc"))
    wanted |= set(target for target, _ in toc.targets)
    in_files = False
    with open(os.path.join(folder, "Quorvel_EN.hhp"), encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                in_files = line == "[FILES]"
            elif in_files and line.strip():
                wanted.add(line.strip())
    sources = {"toc.hhc": toc, "index.hhk": read_links(os.path.join(folder, "index.hhk"))}
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".html"):
                path = os.path.join(root, name)
                sources[os.path.relpath(path, folder).replace(os.sep, "/")] = read_links(path)
    for page in sorted(sources):
        for target, section in sources[page].targets:
            resolved = page if not target else \
                os.path.normpath(os.path.join(os.path.dirname(page), target)).replace(os.sep, "/")
            if not os.path.exists(os.path.join(folder, resolved)):
                problems.append("%s links to %s, which does not exist" % (page, target))
                continue
            if resolved.endswith(".png"):
                wanted.add(resolved)
            if section and resolved in sources and section not in sources[resolved].ids:
                problems.append("%s links to %s#%s, which has no such section" % (page, target, section))
    for name in sorted(wanted - names):
        problems.append("the help file lacks %s" % name)
    for line in problems:
        print(line)
    print("%d pages and files checked in %s, %d problems" % (len(wanted), os.path.basename(chm), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
