#!/usr/bin/env bash
# Runs the fuzz program under Wine: run-fuzz.sh BUILD_DIR ARGS... The program runs its
# heap-checked children with WINEDEBUG=warn+heap itself. Its exit code decides (0 nothing
# found, 1 findings); heap damage that Wine reports on stderr ("err:heap", "warn:heap")
# fails the run as well, with the lines shown.
set -uo pipefail
build="$1"; shift
errors=$(mktemp "${TMPDIR:-/tmp}/quorvel-fuzz-stderr.XXXXXX")
"$build/wine-run.sh" "$build/bin/quorvel_fuzz.exe" "$@" 2>"$errors"
status=$?
heap=$(grep -E '(err|warn):heap' "$errors" | sort | uniq -c | head -50)
# Wine's own start-up chatter is left out; what the program wrote is shown.
grep -vE '^[0-9a-f]{4}:(fixme|err|warn|trace):' "$errors" >&2
rm -f "$errors"
if [ -n "$heap" ]; then
  echo "Wine reported heap damage:" >&2
  echo "$heap" >&2
  [ "$status" -eq 0 ] && status=1
fi
exit $status
