#!/usr/bin/env bash
# Builds the Windows programs and runs their tests under Wine, on a virtual
# display for the window's tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" editor tests windows wine
"$root/scripts/build-windows.sh"
cd "$root"
# Wine 8 is not steady with many programs at once: at 15 in parallel about one
# run in five had a program hang or its server crash. At most six run at a
# time; a test that hangs ends after two minutes, and a test that fails is
# run once more, so that only a failure that repeats fails the suite (the
# test preset "windows").
jobs="$(nproc)"
[ "$jobs" -gt 6 ] && jobs=6
log="$root/build-windows/ctest-output.log"
status=0
xvfb-run -a ctest --preset windows --parallel "$jobs" | tee "$log" || status=$?
# A test that passed only on its second run is no failure, but it is named:
# ctest prints a rerun's result without the "n/N" count in front.
retried="$(sed -nE 's/^ +Test +#[0-9]+: ([^ ]+) .* +Passed.*/\1/p' "$log" | sort -u)"
if [ -n "$retried" ]; then
    echo "Windows tests that passed only on their second run:"
    printf '    %s\n' $retried
else
    echo "No Windows test needed a second run."
fi
exit "$status"
