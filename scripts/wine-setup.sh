#!/usr/bin/env bash
# Prepares a Wine prefix for the tests: created once, fonts copied, settings applied when
# they changed (Windows 10, the given graphics driver, crashes as failing exit codes, a
# logging browser), then a persistent wineserver with its services started once.
# Usage: wine-setup.sh PREFIX [null|x11|x11-desktop] [win64|win32]
#   x11-desktop: the x11 driver inside one 800x600 Wine desktop window (for screenshots: no
#   window manager is needed, and every program of the prefix shares that desktop).
#   win64 (default): the 64-bit loader in a 64-bit prefix; win32: the 32-bit loader in a
#   32-bit prefix.
# A prefix is made anew when it was made for the other architecture or with other Wine
# loaders installed than now: a 64-bit prefix made before the 32-bit loader was installed
# runs 64-bit programs but no 32-bit one, and no update mends that.
set -euo pipefail
export WINEPREFIX="$1"; mode="${2:-null}"; arch="${3:-win64}"
case "$arch" in
  win64) W=/usr/lib/wine/wine64 ;;
  win32) W=/usr/lib/wine/wine ;;
  *) echo "wine-setup.sh: unknown architecture '$arch' (win64 or win32)" >&2; exit 2 ;;
esac
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH="$arch" LANG="${LANG:-C.UTF-8}"
here="$(cd "$(dirname "$0")" && pwd)"
wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true

# What the prefix was made with: its architecture and the loaders installed at the time.
made_with="$arch"
for loader in /usr/lib/wine/wine /usr/lib/wine/wine64; do
  [ -x "$loader" ] && made_with="$made_with $loader"
done
record="$WINEPREFIX/quorvel-made-with"
if [ -f "$WINEPREFIX/system.reg" ] && [ "$(cat "$record" 2>/dev/null)" != "$made_with" ]; then
  echo "wine-setup: $WINEPREFIX was made with other Wine loaders or for another architecture;" \
       "making it again."
  rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-setup: creating the $arch Wine prefix $WINEPREFIX (takes up to 20 s)..."
  start=$SECONDS
  $W wineboot -i </dev/null >/dev/null 2>&1
  wineserver -w
  echo "$made_with" > "$record"
  echo "wine-setup: prefix created in $((SECONDS - start)) s."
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
