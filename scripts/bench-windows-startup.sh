#!/usr/bin/env bash
# Measures the Windows editor's start-up under Wine as it is shipped: the
# probes built like the release (MinSizeRel, stripped by the linker), in
# build-windows-bench/, then the benchmark on a virtual display. An argument
# is the number of starts of each probe (40 when none is given).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows-bench"
"$root/scripts/ensure-packages.sh"
# The tests' configuration brings the Wine runner; only the benchmark is built.
cmake -S "$root" -B "$build" -DEDITOR_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    "-DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL=-s -Wl,--no-insert-timestamp" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target win32_startup_bench
ls -l "$build"/bench/win32_startup_probe_*.exe "$build/bench/win32_startup_bench.exe" | awk '{print $5, $NF}'
xvfb-run -a "$build/wine-run" "$build/bench/win32_startup_bench.exe" "$@"
