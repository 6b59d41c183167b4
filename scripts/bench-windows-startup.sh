#!/usr/bin/env bash
# Measures the Windows editor's start-up under Wine as it is shipped: the
# probes built like the release (MinSizeRel, stripped by the linker), in
# build-windows-bench/, then the benchmark on a virtual display. An argument
# is the number of starts of each probe (40 when none is given).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows-bench"
"$root/scripts/ensure-packages.sh" editor tests windows wine
# The preset "bench-windows": the release's build with the tests' configuration,
# which brings the Wine runner; only the benchmark and its probes are built.
(cd "$root" && cmake --preset bench-windows >/dev/null &&
    cmake --build --preset bench-windows --parallel "$(nproc)")
ls -l "$build"/bench/win32_startup_probe_*.exe "$build/bench/win32_startup_bench.exe" | awk '{print $5, $NF}'
xvfb-run -a "$build/wine-run" "$build/bench/win32_startup_bench.exe" "$@"
