#!/usr/bin/env bash
# The whole program writing to a full disk: a small RAM disk mounted in the build folder and
# filled up. The output and the feedback file that do not fit keep their old bytes, nothing is
# left beside them, and the run fails with 40127 and the feedback box 40066. Where this
# machine does not let the tests mount a disk, the test says so in one line and is skipped.
#   full-disk.sh BUILD_DIR
set -u
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
disk="$build/full-disk"
fixtures="$build/full-disk-fixture"
mkdir -p "$disk" "$fixtures"
if ! mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
  echo "full-disk test skipped: this machine does not let the tests mount a small disk"
  rmdir "$disk" 2>/dev/null
  exit 77
fi
trap 'umount "$disk"; rmdir "$disk"; rm -rf "$fixtures"' EXIT
printf 'old output' > "$disk/o.txt"
printf 'old feedback' > "$disk/fb.txt"
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null  # until the disk is full
win="$(printf 'Z:%s' "$disk" | sed 's|/|\\\\|g')"  # as a fixture writes a backslash
cat > "$fixtures/full-disk.e2e" <<EOF
desc: A full disk: the output and the feedback file keep their old bytes, the run fails.
file: t.txt utf8
data: <#set param:"a" to:"x";for from:"1" to:"16" value:"i" do:(set param:"a" to:(use param:"a";use param:"a"));use param:"a"#>
arg: /feedbackdest
arg: file
arg: $win\\\\fb.txt
arg: /in
arg: t.txt
arg: /out
arg: $win\\\\o.txt
arg: /go
use: notice
box: Quorvel - Cannot write feedback to file
text: Cannot write feedback to file "$win\\\\fb.txt"
exit: 1
EOF
cp "$here/e2e/notice.inc" "$here/e2e/e2e.py" "$fixtures/"
status=0
"$here/e2e/run-e2e.sh" "$build" "$fixtures" || status=1
[ "$(cat "$disk/o.txt")" = "old output" ] || { echo "FAIL the output lost its old bytes"; status=1; }
[ "$(cat "$disk/fb.txt")" = "old feedback" ] || { echo "FAIL the feedback file lost its old bytes"; status=1; }
left="$(ls -A "$disk" | grep -v -x -e o.txt -e fb.txt -e filler)"
[ -z "$left" ] || { echo "FAIL left on the disk: $left"; status=1; }
exit $status
