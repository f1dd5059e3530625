#!/usr/bin/env bash
# Runs the program's end-to-end fixtures (*.e2e in FIXTURE_DIR, format in README.md) under
# Wine, each in a fresh folder, with BoxHelper recording and answering the message boxes.
# Prints one line per fixture and "N passed, N failed"; exits 1 when any fixture failed. A
# fixture made for other ANSI code pages (its "codepage:") is skipped with one line.
# Usage: run-e2e.sh BUILD_DIR FIXTURE_DIR [NAME...]   (NAME: run only these fixtures)
# The Wine prefix must be prepared (ctest's wine_setup does it); the running wineserver is
# shared by all fixtures.
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR FIXTURE_DIR [NAME...]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"; fixtures="$(cd "$2" && pwd)"; shift 2
run="$build/wine-run.sh"; app="$build/bin/Quorvel.exe"; helper="$build/bin/BoxHelper.exe"
tool="$fixtures/e2e.py"
box_timeout_ms="${E2E_BOX_TIMEOUT_MS:-20000}"  # longest wait for an expected box
grace_s="${E2E_EXIT_GRACE_S:-10}"              # wait for the exit after the last expected box
for f in "$run" "$app" "$helper"; do
  [ -e "$f" ] || { echo "missing $f" >&2; exit 2; }
done

winpath() { local p="$1"; printf 'Z:%s' "${p//\//\\}"; }
# Inside the build tree, away from what other programs clean up in the shared temp folder.
work="$(mktemp -d "$build/e2e-run.XXXXXX")"
# Removed at the end of a complete pass only, never from a trap: a background child killed
# just after its fork can run the runner's EXIT trap before it knows its own process id, and
# deleted the runs under the fixtures' feet. A killed runner leaves its folder in the build tree.

# Waits for the process, or for at most the given seconds; true when it ended in time.
wait_for() {  # pid seconds
  local pid="$1" sleeper ended=""
  sleep "$2" & sleeper=$!
  wait -n -p ended "$pid" "$sleeper"
  if [ "$ended" = "$sleeper" ]; then return 1; fi
  kill "$sleeper" 2>/dev/null; wait "$sleeper" 2>/dev/null
  return 0
}

# Runs one fixture in $dir; sets app_rc and fills $dir/boxes*.txt.
run_fixture() {  # fixture dir
  local fx="$1" dir="$2" helper_pid app_pid extra_pid ended
  local -a args=()
  mapfile -d '' args < "$dir/state/args"
  local nboxes; nboxes="$(cat "$dir/state/boxes")"
  # The build puts the help file beside the program; a copy of the program alone runs without.
  local program="$app"
  if [ -f "$dir/state/nohelp" ]; then
    mkdir -p "$dir/program"; cp "$app" "$dir/program/"; program="$dir/program/Quorvel.exe"
  fi
  local -a close=()
  if [ -f "$dir/state/close" ]; then close=(--close="$(cat "$dir/state/close")"); fi
  "$run" "$helper" "$(winpath "$dir/boxes.txt")" "$box_timeout_ms" "$nboxes" \
    --stop="$(winpath "$dir/stop")" --exe=Quorvel.exe "${close[@]}" >/dev/null 2>"$dir/helper.err" </dev/null &
  helper_pid=$!
  # Its own process group, so that a program that never ends can be stopped whole.
  (cd "$dir/run" && exec setsid "$run" "$program" "${args[@]}") >/dev/null 2>"$dir/app.err" </dev/null &
  app_pid=$!
  ended=""
  wait -n -p ended "$app_pid" "$helper_pid"
  if [ "$ended" = "$helper_pid" ] && ! wait_for "$app_pid" "$grace_s"; then
    # Every expected box was answered (or none came) and the program still runs: record
    # and answer what else it shows, then stop it if it does not end.
    echo "program did not end; further boxes recorded" >> "$dir/notes"
    "$run" "$helper" "$(winpath "$dir/boxes-extra.txt")" 5000 100 \
      --stop="$(winpath "$dir/stop-extra")" --exe=Quorvel.exe >/dev/null 2>&1 </dev/null &
    extra_pid=$!
    if ! wait_for "$app_pid" 6; then
      echo "program stopped by the runner" >> "$dir/notes"
      kill -KILL -- "-$app_pid" 2>/dev/null
    fi
    touch "$dir/stop-extra"; wait "$extra_pid" 2>/dev/null
  fi
  wait "$app_pid"; app_rc=$?
  touch "$dir/stop"; wait "$helper_pid" 2>/dev/null
}

passed=0; failed=0; skipped=0
shopt -s nullglob
list=("$fixtures"/*.e2e)
if [ $# -gt 0 ]; then
  list=(); for n in "$@"; do list+=("$fixtures/${n%.e2e}.e2e"); done
fi
if [ ${#list[@]} -eq 0 ]; then
  echo "no fixtures in $fixtures"; echo "0 passed, 0 failed"; exit 1
fi
for fx in "${list[@]}"; do
  name="$(basename "$fx" .e2e)"
  dir="$work/$name"; mkdir -p "$dir/run" "$dir/state"
  python3 "$tool" prepare "$fx" "$dir/run" "$dir/state" > "$dir/report" 2>&1; prepared=$?
  if [ "$prepared" -eq 3 ]; then
    echo "SKIP $name: $(sed 's/^skipped: //' "$dir/report")"; skipped=$((skipped + 1)); continue
  fi
  if [ "$prepared" -ne 0 ]; then
    echo "FAIL $name"; sed 's/^/    /' "$dir/report"; failed=$((failed + 1)); continue
  fi
  run_fixture "$fx" "$dir"
  if python3 "$tool" check "$fx" "$dir/run" "$app_rc" "$dir/boxes.txt" "$dir/boxes-extra.txt" \
       > "$dir/report" 2>&1; then
    echo "PASS $name"; passed=$((passed + 1))
  else
    echo "FAIL $name"; failed=$((failed + 1))
    cat "$dir/notes" "$dir/report" 2>/dev/null | sed 's/^/    /'
    if [ -s "$dir/app.err" ]; then echo "    program stderr:"; tail -n 20 "$dir/app.err" | sed 's/^/      /'; fi
  fi
done
echo "$passed passed, $failed failed$([ "$skipped" -eq 0 ] || echo ", $skipped skipped")"
[ "$failed" -eq 0 ] && rm -rf "$work"
[ "$failed" -eq 0 ]
