#!/usr/bin/env python3
"""Reads the end-to-end fixtures of run-e2e.sh (format: README.md in this folder).

  e2e.py prepare FIXTURE RUNDIR STATEDIR
      creates the fixture's files in RUNDIR and writes STATEDIR/args (the command-line
      items, each ended by a NUL), STATEDIR/boxes (the number of expected boxes) and, when
      the fixture closes a window, STATEDIR/close (its window class); STATEDIR/nohelp when
      the program must run without its help file
  e2e.py check FIXTURE RUNDIR EXITCODE BOXFILE...
      compares the run's outcome with the fixture; prints one line per difference and
      exits 1 when there is any
"""
import os
import re
import sys

# The ANSI code page the program runs under: 1252, or the one of the code-page suites.
ANSI_CODE_PAGE = os.environ.get("E2E_ANSI_CODE_PAGE", "1252")
ENCODINGS = {
    "ansi": ("cp" + ANSI_CODE_PAGE, b""),
    "utf8": ("utf-8", b""),
    "utf8bom": ("utf-8", b"\xef\xbb\xbf"),
    "utf16le": ("utf-16-le", b""),
    "utf16lebom": ("utf-16-le", b"\xff\xfe"),
    "utf16be": ("utf-16-be", b""),
    "utf16bebom": ("utf-16-be", b"\xfe\xff"),
    "bytes": ("latin-1", b""),
}
KEYS = {"desc", "use", "arg", "file", "out", "absent", "data", "box", "text", "close", "helpfile",
        "codepage", "exit", "link", "hardlink", "islink"}
# The program's temporary files: none may be left after a run that was not killed.
TEMPORARY_NAME = re.compile(r"~Quorvel-[0-9A-Fa-f]{8}\.tmp", re.IGNORECASE)
TOKEN = re.compile(r"\\(x[0-9A-Fa-f]{2}|u[0-9A-Fa-f]{4}|.)|\{DIR\}", re.S)
SIMPLE_ESCAPES = {"\\": "\\", "n": "\n", "r": "\r", "t": "\t", "s": " ", "{": "{"}


class FixtureError(Exception):
    pass


class FixtureSkipped(Exception):
    pass


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unescape(raw, run_dir, where):
    """Escapes and {DIR} in one left-to-right scan: nothing inserted is read again."""
    def one(match):
        if match.group(0) == "{DIR}":
            return windows_path(run_dir)
        code = match.group(1)
        if code in SIMPLE_ESCAPES:
            return SIMPLE_ESCAPES[code]
        if len(code) > 1:
            return chr(int(code[1:], 16))
        raise FixtureError("%s: unknown escape \\%s" % (where, code))
    return TOKEN.sub(one, raw)


def read_directives(path, run_dir, seen=()):
    """The (key, value, where) directives of a fixture, with continuations joined and
    includes expanded."""
    if path in seen:
        raise FixtureError("%s: included in itself" % path)
    directives = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        where = "%s:%d" % (os.path.basename(path), number)
        line = line[:-1] if line.endswith("\r") else line
        if not line.strip() or line.startswith("#"):
            continue
        if line == "+" or line.startswith("+ "):
            if not directives:
                raise FixtureError("%s: continuation without a directive" % where)
            key, value, first = directives[-1]
            directives[-1] = (key, value + unescape(line[2:], run_dir, where), first)
            continue
        key, sep, rest = line.partition(":")
        if not sep or key not in KEYS or (rest and not rest.startswith(" ")):
            raise FixtureError("%s: expected 'key: value', got %r" % (where, line))
        value = unescape(rest[1:], run_dir, where)
        if key == "use":
            included = os.path.join(os.path.dirname(path), value + ".inc")
            directives.extend(read_directives(included, run_dir, seen + (path,)))
        else:
            directives.append((key, value, where))
    return directives


def encode(text, encoding, where):
    if encoding not in ENCODINGS:
        raise FixtureError("%s: unknown encoding %r" % (where, encoding))
    codec, bom = ENCODINGS[encoding]
    try:
        return bom + text.encode(codec)
    except UnicodeEncodeError as e:
        raise FixtureError("%s: text not representable in %s: %s" % (where, encoding, e))


class Fixture:
    def __init__(self, path, run_dir):
        self.desc = ""
        self.args = []
        self.files = []    # [name, encoding, text, where] to create
        self.outputs = []  # [name, encoding, text, where] expected after the run
        self.absent = []
        self.links = []      # [kind, name, target]: "link" symbolic, "hardlink" a second name
        self.islinks = []    # names that must still be symbolic links after the run
        self.boxes = []    # [caption, text]
        self.close = ""    # the window class to close after the boxes
        self.helpfile = "present"  # "absent": the program runs from a folder without Help
        self.exit = None
        self.codepages = []  # the ANSI code pages it holds under; empty: any
        last = None        # the file or output that "data" fills
        for key, value, where in read_directives(path, run_dir):
            if key == "codepage":
                if not re.fullmatch(r"\d+( \d+)*", value):
                    raise FixtureError("%s: codepage needs code page numbers" % where)
                self.codepages.extend(value.split(" "))
            elif key == "desc":
                self.desc = value
            elif key == "arg":
                if "\0" in value:
                    raise FixtureError("%s: an item cannot hold NUL" % where)
                self.args.append(value)
            elif key in ("file", "out"):
                parts = value.rsplit(" ", 1)
                if len(parts) != 2 or parts[1] not in ENCODINGS:
                    raise FixtureError("%s: expected '%s: NAME ENCODING'" % (where, key))
                last = [parts[0], parts[1], "", where]
                (self.files if key == "file" else self.outputs).append(last)
            elif key == "data":
                if last is None:
                    raise FixtureError("%s: data without file or out" % where)
                last[2] += value
            elif key == "absent":
                self.absent.append(value)
            elif key in ("link", "hardlink"):
                parts = value.split(" ")
                if len(parts) != 2:
                    raise FixtureError("%s: expected '%s: NAME TARGET'" % (where, key))
                self.links.append([key, parts[0], parts[1]])
            elif key == "islink":
                self.islinks.append(value)
            elif key == "box":
                self.boxes.append([value, ""])
            elif key == "text":
                if not self.boxes:
                    raise FixtureError("%s: text without box" % where)
                self.boxes[-1][1] += value
            elif key == "close":
                if not re.fullmatch(r"[A-Za-z0-9_]+", value):
                    raise FixtureError("%s: close needs a window class name" % where)
                self.close = value
            elif key == "helpfile":
                if value not in ("present", "absent"):
                    raise FixtureError("%s: helpfile is present or absent" % where)
                self.helpfile = value
            elif key == "exit":
                if not re.fullmatch(r"\d+", value) or int(value) > 255:
                    raise FixtureError("%s: exit code must be 0 to 255" % where)
                self.exit = int(value)
        if self.exit is None:
            raise FixtureError("%s: no exit code given" % os.path.basename(path))
        if self.codepages and ANSI_CODE_PAGE not in self.codepages:
            raise FixtureSkipped("holds under the ANSI code page %s, not %s"
                                 % (" and ".join(self.codepages), ANSI_CODE_PAGE))
        for entry in self.files + self.outputs:
            entry.append(encode(entry[2], entry[1], entry[3]))

    def box_bytes(self):
        records = "".join("caption=%s\ntext=%s\n" % (c, t) for c, t in self.boxes)
        if self.close:
            records += "closed=%s\n" % self.close
        return records.encode("utf-8")


def safe_join(run_dir, name):
    full = os.path.normpath(os.path.join(run_dir, name))
    if os.path.commonpath([full, os.path.abspath(run_dir)]) != os.path.abspath(run_dir):
        raise FixtureError("file name %r leaves the run folder" % name)
    return full


def prepare(fixture_path, run_dir, state_dir):
    fx = Fixture(fixture_path, run_dir)
    for name, _, _, _, data in fx.files:
        full = safe_join(run_dir, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)
    # After the files: a hard link needs its file, a symbolic one may point at anything.
    for kind, name, target in fx.links:
        full = safe_join(run_dir, name)
        if kind == "link":
            os.symlink(target, full)
        else:
            os.link(safe_join(run_dir, target), full)
    with open(os.path.join(state_dir, "args"), "wb") as f:
        for arg in fx.args:
            f.write(arg.encode("utf-8") + b"\0")
    with open(os.path.join(state_dir, "boxes"), "w") as f:
        f.write("%d\n" % len(fx.boxes))
    if fx.close:
        with open(os.path.join(state_dir, "close"), "w") as f:
            f.write(fx.close)
    if fx.helpfile == "absent":
        open(os.path.join(state_dir, "nohelp"), "w").close()


def show_boxes(data):
    return data.decode("utf-8", "replace").replace("\r", "\\r").split("\n")


def check(fixture_path, run_dir, exit_code, box_files):
    fx = Fixture(fixture_path, run_dir)
    problems = []
    if int(exit_code) != fx.exit:
        problems.append("exit code %s, expected %d" % (exit_code, fx.exit))
    actual = b""
    for box_file in box_files:
        if os.path.exists(box_file):
            with open(box_file, "rb") as f:
                actual += f.read()
    expected = fx.box_bytes()
    if actual != expected:
        problems.append("message boxes differ")
        problems.extend("  expected | " + line for line in show_boxes(expected)[:-1])
        problems.extend("  actual   | " + line for line in show_boxes(actual)[:-1])
    for name, encoding, _, _, data in fx.outputs:
        full = safe_join(run_dir, name)
        if not os.path.exists(full):
            problems.append("output %s missing" % name)
            continue
        with open(full, "rb") as f:
            got = f.read()
        if got != data:
            problems.append("output %s differs (%s)" % (name, encoding))
            problems.append("  expected | %r" % data)
            problems.append("  actual   | %r" % got)
    for name in fx.absent:
        if os.path.exists(safe_join(run_dir, name)):
            problems.append("file %s exists, expected none" % name)
    for name in fx.islinks:
        if not os.path.islink(safe_join(run_dir, name)):
            problems.append("%s is no longer a symbolic link" % name)
    for folder, _, names in os.walk(run_dir):
        for name in names:
            if TEMPORARY_NAME.fullmatch(name):
                problems.append("temporary file %s left behind" %
                                os.path.relpath(os.path.join(folder, name), run_dir))
    if problems and fx.desc:
        problems.insert(0, fx.desc)
    for line in problems:
        print(line)
    return 1 if problems else 0


def main(argv):
    try:
        if len(argv) == 5 and argv[1] == "prepare":
            prepare(argv[2], argv[3], argv[4])
            return 0
        if len(argv) >= 6 and argv[1] == "check":
            return check(argv[2], argv[3], argv[4], argv[5:])
    except FixtureSkipped as e:
        print("skipped: %s" % e)
        return 3
    except (FixtureError, OSError) as e:
        print("bad fixture: %s" % e)
        return 2
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
