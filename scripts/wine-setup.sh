#!/usr/bin/env bash
# Prepares a Wine prefix for the tests: created once, fonts copied, settings applied when
# they changed (Windows 10, the given graphics driver, crashes as failing exit codes, a
# logging browser), then a persistent wineserver with its services started once.
# Usage: wine-setup.sh PREFIX [null|x11|x11-desktop]
# x11-desktop: the x11 driver inside one 800x600 Wine desktop window (for screenshots: no
# window manager is needed, and every program of the prefix shares that desktop).
set -euo pipefail
export WINEPREFIX="$1"; mode="${2:-null}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 LANG="${LANG:-C.UTF-8}"
here="$(cd "$(dirname "$0")" && pwd)"
W=/usr/lib/wine/wine64
wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  $W wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
fi
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
browser="$WINEPREFIX/fake-browser.sh"
printf '#!/bin/sh\necho "$@" >> "%s/browser.log"\n' "$WINEPREFIX" > "$browser"; chmod +x "$browser"
reg="$WINEPREFIX/quorvel-settings.reg"
graphics="${mode%-desktop}"
sed -e "s|@GRAPHICS@|$graphics|" -e "s|@BROWSER@|$browser|" "$here/wine-settings.reg.in" > "$reg.new"
if [ "$mode" = x11-desktop ]; then
  printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\n"Desktop"="Default"\n' >> "$reg.new"
  printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\n"Default"="800x600"\n' >> "$reg.new"
fi
if ! cmp -s "$reg.new" "$reg"; then
  $W regedit /S "Z:$(echo "$reg.new" | tr / '\\')" </dev/null >/dev/null 2>&1
  mv "$reg.new" "$reg"
  wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true
else
  rm -f "$reg.new"
fi
wineserver -p </dev/null >/dev/null 2>&1 || true
$W rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1 || true
