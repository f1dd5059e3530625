#!/usr/bin/env bash
# Stops the wineserver of a test prefix and every process it still runs.
export WINEPREFIX="$1"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit 0
