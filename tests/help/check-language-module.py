#!/usr/bin/env python3
"""Builds a language module exactly as the guide says, from the shipped texts, and loads it.

  check-language-module.py SOURCE_DIR BUILD_DIR RC_COMPILER C_COMPILER

The steps are the <pre> blocks module-files, module-source and module-build of
help/guide/settings-and-languages.html, carried out in a fresh folder that stands for the source
folder (its "resources" and "build/x86/generated" lead to the real ones). Between the steps the
texts are translated as a translator would: the language entries 40022 and 40023 and one message.
The guide's 32-bit tools are replaced by this build's (a 64-bit test program loads 64-bit modules).
Then help_tests loads the module through the program's language-module loader
(LanguageModuleFromTheGuide). Prints what failed and exits 1 on any failure.
"""
import html
import os
import re
import shutil
import subprocess
import sys

PAGE = "help/guide/settings-and-languages.html"
# Translator's edits: file, English line, Dutch line.
EDITS = [("Settings.rc", '40022 "EN"', '40022 "NL"'),
         ("Settings.rc", '40023 "EN:English~NL:Engels"', '40023 "NL:Nederlands~EN:Dutch"'),
         ("CmdLine.rc", '40082 "No input file specified"', '40082 "Geen invoerbestand opgegeven"')]


def block(page, name):
    match = re.search(r'<pre class="code" id="%s">(.*?)</pre>' % name, page, re.S)
    if not match:
        sys.exit('%s has no <pre class="code" id="%s">' % (PAGE, name))
    return html.unescape(match.group(1))


def run(commands, folder):
    for line in commands.splitlines():
        if not line.strip():
            continue
        done = subprocess.run(line, shell=True, cwd=folder, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("step failed: %s\n%s%s" % (line, done.stdout, done.stderr))


def main():
    source, build, rc, cc = sys.argv[1:5]
    with open(os.path.join(source, PAGE), encoding="utf-8") as f:
        page = f.read()
    work = os.path.join(build, "langdoc-work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "build", "x86"))
    os.symlink(os.path.join(source, "resources"), os.path.join(work, "resources"))
    os.symlink(os.path.join(build, "generated"), os.path.join(work, "build", "x86", "generated"))

    run(block(page, "module-files"), work)
    main_file = re.search(r"(\S+\.rc)\s", block(page, "module-build")).group(1)
    with open(os.path.join(work, main_file), "w", encoding="utf-8") as f:
        f.write(block(page, "module-source") + "\n")
    folder = os.path.dirname(os.path.join(work, main_file))
    for name, english, dutch in EDITS:
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if english not in text:
            sys.exit("%s no longer holds %s" % (name, english))
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(english, dutch))
    steps = block(page, "module-build")
    steps = steps.replace("i686-w64-mingw32-windres", rc).replace("i686-w64-mingw32-gcc", cc)
    run(steps, work)

    module = re.search(r"-o (\S+\.dll)", steps).group(1)
    target = os.path.join(build, "bin", "langdoc")
    shutil.rmtree(target, ignore_errors=True)
    os.makedirs(target)
    shutil.copy(os.path.join(work, module), target)
    env = dict(os.environ, QUORVEL_GUIDE_MODULES="Z:" + target.replace("/", "\\"))
    done = subprocess.run([os.path.join(build, "wine-run.sh"), os.path.join(build, "bin", "help_tests.exe"),
                           "--gtest_filter=LanguageModuleFromTheGuide.*", "--gtest_color=no"],
                          env=env, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    print(done.stdout)
    if done.returncode != 0 or "[  PASSED  ] 1 test" not in done.stdout or "SKIPPED" in done.stdout:
        print(done.stderr)
        sys.exit("the module built by the guide's steps did not load as a language module")
    print("%s built by the guide's steps and loaded" % os.path.basename(module))
    return 0


if __name__ == "__main__":
    sys.exit(main())
