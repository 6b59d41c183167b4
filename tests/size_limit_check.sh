#!/usr/bin/env bash
# size_limit_check.sh PROGRAM [RUNNER]: the save is written without a limit,
# then Select and Execute run under a 4096-byte file-size limit (bash counts
# -f in KiB), in a fresh folder of their own.
set -euo pipefail
program="$1"
runner="${2:-}"
folder="$(mktemp -d "$PWD/size-limit.XXXXXX")"
trap 'rm -rf "$folder"' EXIT
cd "$folder"
run() { NUBIRAKA_SIZE_LIMIT_PHASE="$1" ${runner:+"$runner"} "$program" --gtest_filter="SizeLimit.$2"; }
run prepare Prepare
# A Wine server started under the limit would crash: the first phase started
# it and it is still running. Wine does not ignore SIGXFSZ, which Windows does
# not have (a write there past a quota or a full disk fails with an error); an
# ignored signal is inherited through exec, so Wine's write then fails the
# same way. A Linux program must ignore it itself.
(
    if [ -n "$runner" ]; then trap '' XFSZ; fi
    ulimit -f 4
    run write AFailedWriteLeavesTheFileAsItWasAndSaysSo
)
