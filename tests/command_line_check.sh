#!/usr/bin/env bash
# The built Linux program answers --help (or -h) and --version on standard output and
# refuses an option it does not know on standard error, without a display.
# Usage: command_line_check.sh PROGRAM VERSION
set -uo pipefail
program="$1"
version="$2"
failed=0
check() {  # what, expected status, expected start of stdout, expected start of stderr, args...
    local what="$1" status="$2" out="$3" err="$4"
    shift 4
    local got_out got_err got_status
    got_out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" 2>/tmp/command_line_check.$$)"
    got_status=$?
    got_err="$(cat /tmp/command_line_check.$$)"
    rm -f /tmp/command_line_check.$$
    if [ "$got_status" != "$status" ] || [[ "$got_out" != "$out"* ]] || [[ "$got_err" != "$err"* ]]; then
        echo "FAILED $what: status $got_status (wanted $status)"
        echo "  stdout: $got_out"
        echo "  stderr: $got_err"
        failed=1
    fi
}
check "--help" 0 $'使い方:\n  nubiraka-editor' "" --help
check "-h" 0 $'使い方:\n  nubiraka-editor' "" -h
check "--version" 0 "ヌビラカ Editor $version" "" --version
check "an option not known" 2 "" "不明なオプションです: --frobnicate" --frobnicate
# The usage follows a refusal.
refusal="$(env -u DISPLAY "$program" --frobnicate 2>&1)"
if [[ "$refusal" != *"--version"* ]]; then
    echo "FAILED: no usage after the refusal"
    failed=1
fi
exit "$failed"
