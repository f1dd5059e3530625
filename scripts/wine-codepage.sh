#!/usr/bin/env bash
# Runs tests in a Wine prefix whose programs run under another ANSI code page than 1252: Wine
# takes the code page from the locale of its processes, so they get LC_ALL of a locale of that
# code page (932: ja_JP.UTF-8, 1251: ru_RU.UTF-8), made once with localedef (package locales)
# into the folder "locales" beside the prefix and found through LOCPATH.
# Usage:
#   wine-codepage.sh CODEPAGE PREFIX setup BUILD_DIR ARCH
#       prepares the prefix as scripts/wine-setup.sh does and checks with BUILD_DIR's
#       AnsiCodePage.exe that its programs run under CODEPAGE; then PREFIX.ready exists.
#       Where the locale cannot be made, it writes the reason in one line to PREFIX.skipped
#       and succeeds.
#   wine-codepage.sh CODEPAGE PREFIX run COMMAND...
#       runs COMMAND in the prepared prefix (WINEPREFIX, the locale, and E2E_ANSI_CODE_PAGE for
#       the end-to-end fixtures); exits 77 (skipped) with the reason when the set-up was skipped.
set -uo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 CODEPAGE PREFIX setup BUILD_DIR ARCH | run COMMAND..." >&2
  exit 2
fi
codepage="$1"; prefix="$2"; mode="$3"; shift 3
case "$codepage" in
  932) locale=ja_JP ;;
  1251) locale=ru_RU ;;
  *) echo "wine-codepage.sh: no locale known for code page $codepage" >&2; exit 2 ;;
esac
locales="$(dirname "$prefix")/locales"
name="$locale.UTF-8"
# Given to the commands only: this shell keeps its own locale.
in_prefix=(env LOCPATH="$locales" LC_ALL="$name" LANG="$name" WINEPREFIX="$prefix"
           E2E_ANSI_CODE_PAGE="$codepage")

if [ "$mode" = run ]; then
  if [ -f "$prefix.skipped" ]; then
    cat "$prefix.skipped"
    exit 77
  fi
  if [ ! -f "$prefix.ready" ]; then
    echo "wine-codepage.sh: $prefix is not prepared (its set-up failed or did not run)" >&2
    exit 1
  fi
  exec "${in_prefix[@]}" "$@"
fi
[ "$mode" = setup ] && [ $# -eq 2 ] || { echo "usage: $0 CODEPAGE PREFIX setup BUILD_DIR ARCH" >&2; exit 2; }
build="$1"; arch="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -f "$prefix.ready" "$prefix.skipped"
if [ ! -f "$locales/$name/LC_CTYPE" ]; then
  mkdir -p "$locales"
  # localedef may warn about the locale sources and still make the locale: its files decide.
  why="$(localedef -i "$locale" -f UTF-8 "$locales/$name" 2>&1)"
  if [ ! -f "$locales/$name/LC_CTYPE" ]; then
    echo "code-page $codepage tests skipped: the locale $name cannot be made here" \
         "($(echo "$why" | tail -n 1 | cut -c1-100); package locales missing?)" | tee "$prefix.skipped"
    exit 0
  fi
fi
"${in_prefix[@]}" "$here/wine-setup.sh" "$prefix" null "$arch" || exit 1
found="$("${in_prefix[@]}" "$build/wine-run.sh" "$build/bin/AnsiCodePage.exe" </dev/null 2>/dev/null |
        tr -d '\r')"
if [ "${found% *}" != "$codepage $codepage" ]; then
  echo "wine-codepage.sh: the programs of $prefix run under the code pages '$found'" \
       "(ANSI, thread ANSI, OEM), not under $codepage" >&2
  exit 1
fi
echo "wine-codepage.sh: $prefix runs under the ANSI code page $codepage ($name)"
touch "$prefix.ready"
