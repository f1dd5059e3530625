#!/usr/bin/env python3
"""Checks the help's contents (toc.hhc), index (index.hhk) and project (Quorvel_EN.hhp) against
its pages, and the pages' way through the help in a browser.

  check-help-project.py HELP_FOLDER [--fix]

- Every page below the folder is in the contents and in the project's [FILES] list, and every
  entry of those lists is a page that exists.
- Every entry of the contents and the index names a page that exists and, after "#", a section
  (id) that the page has; every index entry has a name.
- Every page ends with its navigation line <p class="nav">: the contents page, the previous and
  the next page in the order of the contents (each page at its first place there), named by the
  page's <title>.
- contents.html lists the contents as the help file shows them, between its two marks.
With --fix the navigation lines and the list of contents.html are written as they must be.
Prints one line per problem and exits 1 when there is any.
"""
import html
import html.parser
import os
import re
import sys

CONTENTS = "contents.html"
LIST_START, LIST_END = "<!-- the contents, made from toc.hhc -->", "<!-- end of the contents -->"


class Sitemap(html.parser.HTMLParser):
    """The entries of a .hhc or .hhk file: (depth, name, local), in order."""

    def __init__(self):
        super().__init__()
        self.entries, self.depth, self.current = [], 0, None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "ul":
            self.depth += 1
        elif tag == "object" and attrs.get("type") == "text/sitemap":
            self.current = {}
        elif tag == "param" and self.current is not None:
            self.current[(attrs.get("name") or "").lower()] = attrs.get("value") or ""

    def handle_endtag(self, tag):
        if tag == "ul":
            self.depth -= 1
        elif tag == "object" and self.current is not None:
            self.entries.append((self.depth, self.current.get("name", ""), self.current.get("local", "")))
            self.current = None


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids, self.title, self.in_title = set(), "", False

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if attrs.get("id"):
            self.ids.add(attrs["id"])
        self.in_title = tag == "title"

    def handle_endtag(self, tag):
        self.in_title = False

    def handle_data(self, data):
        if self.in_title:
            self.title += data


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def sitemap(path):
    parser = Sitemap()
    parser.feed(read(path))
    return parser.entries


def link(from_page, to_page):
    return os.path.relpath(to_page, os.path.dirname(from_page) or ".").replace(os.sep, "/")


def nav_line(page, order, titles):
    at = order.index(page)
    parts = ['<a href="%s">Contents</a>' % link(page, CONTENTS)]
    if at > 0:
        parts.append('Previous: <a href="%s">%s</a>' % (link(page, order[at - 1]), titles[order[at - 1]]))
    if at + 1 < len(order):
        parts.append('Next: <a href="%s">%s</a>' % (link(page, order[at + 1]), titles[order[at + 1]]))
    return '<p class="nav">' + " | ".join(parts) + "</p>"


def contents_list(toc):
    lines, depth = [], 0
    for entry_depth, name, local in toc:
        while depth < entry_depth:
            lines.append("  " * depth + "<ul>")
            depth += 1
        while depth > entry_depth:
            depth -= 1
            lines.append("  " * depth + "</ul>")
        if local != CONTENTS:
            lines.append("  " * depth + '<li><a href="%s">%s</a></li>' % (local, html.escape(name, quote=False)))
    while depth > 0:
        depth -= 1
        lines.append("  " * depth + "</ul>")
    return "\n".join(lines)


def main():
    folder, fix = sys.argv[1], "--fix" in sys.argv[2:]
    problems = []
    pages = {}
    for root, _, files in os.walk(folder):
        for name in files:
            if name.endswith(".html"):
                rel = os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/")
                parser = Page()
                parser.feed(read(os.path.join(folder, rel)))
                pages[rel] = parser
    toc = sitemap(os.path.join(folder, "toc.hhc"))
    index = sitemap(os.path.join(folder, "index.hhk"))
    project, in_files = set(), False
    for line in read(os.path.join(folder, "Quorvel_EN.hhp")).splitlines():
        if line.startswith("["):
            in_files = line == "[FILES]"
        elif in_files and line.strip():
            project.add(line.strip())

    for what, entries in (("toc.hhc", toc), ("index.hhk", index)):
        for _, name, local in entries:
            target, _, section = local.partition("#")
            if not name:
                problems.append("%s has an entry without a name (%s)" % (what, local))
            if target not in pages:
                problems.append("%s: \"%s\" names %s, which is no page" % (what, name, target))
            elif section and section not in pages[target].ids:
                problems.append("%s: \"%s\" names %s, which has no section \"%s\"" % (what, name, target, section))
    in_toc = set(local.partition("#")[0] for _, _, local in toc)
    for page in sorted(pages):
        if page not in in_toc:
            problems.append("%s is not in the contents (toc.hhc)" % page)
        if page not in project:
            problems.append("%s is not in the [FILES] of Quorvel_EN.hhp" % page)
    for name in sorted(project - set(pages)):
        problems.append("Quorvel_EN.hhp lists %s, which is no page" % name)

    order = []
    for _, _, local in toc:
        target = local.partition("#")[0]
        if target in pages and target not in order:
            order.append(target)
    titles = {page: html.escape(pages[page].title.replace(" - Quorvel Help", "").strip(), quote=False)
              for page in pages}
    for page in order:
        path = os.path.join(folder, page)
        text = read(path)
        want = nav_line(page, order, titles)
        found = re.findall(r'<p class="nav">.*?</p>', text)
        if found == [want]:
            continue
        if fix:
            text = re.sub(r'<p class="nav">.*?</p>\n', "", text)
            text = text.replace("</body>", want + "\n</body>", 1)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        else:
            problems.append("%s: its navigation line is not %s" % (page, want))
    if CONTENTS in pages:
        path = os.path.join(folder, CONTENTS)
        text = read(path)
        start, end = text.find(LIST_START), text.find(LIST_END)
        want = contents_list(toc)
        if start < 0 or end < start:
            problems.append("%s lacks the marks around its list" % CONTENTS)
        elif text[start + len(LIST_START):end].strip("\n") != want:
            if fix:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text[:start + len(LIST_START)] + "\n" + want + "\n" + text[end:])
            else:
                problems.append("%s does not list the contents of toc.hhc" % CONTENTS)
    for line in problems:
        print(line)
    if problems and not fix:
        print("(tests/help/check-help-project.py %s --fix writes the navigation lines and the contents page)" % folder)
    print("%d pages, %d contents and %d index entries checked, %d problems" %
          (len(pages), len(toc), len(index), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
