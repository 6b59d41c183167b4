#!/usr/bin/env bash
# Builds the fuzz target with clang (the preset "fuzz", in build-fuzz/) and
# runs it on the seed corpus.
# Usage: scripts/fuzz.sh SECONDS [JOBS]; fails on any finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
jobs="${2:-1}"
"$root/scripts/ensure-packages.sh" editor fuzz
build="$root/build-fuzz"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --parallel "$(nproc)" --target save_fuzzer make_seed_corpus
"$build/fuzz/make_seed_corpus" "$build/seeds"
mkdir -p "$build/corpus" "$build/findings"
cd "$build"
# The target's temporary save files go to memory where it can: on disk, the
# file system's journal, not the engine, sets the pace.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
if [ "$jobs" -gt 1 ]; then
    "$build/fuzz/save_fuzzer" -max_total_time="$seconds" -max_len=270000 -jobs="$jobs" \
        -workers="$jobs" -artifact_prefix="$build/findings/" "$build/corpus" "$build/seeds"
else
    "$build/fuzz/save_fuzzer" -max_total_time="$seconds" -max_len=270000 -print_final_stats=1 \
        -artifact_prefix="$build/findings/" "$build/corpus" "$build/seeds"
fi
