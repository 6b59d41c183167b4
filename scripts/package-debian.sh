#!/usr/bin/env bash
# Builds the Release editor in build-package/ and makes its Debian package,
# dist/nubiraka-editor_VERSION_amd64.deb; prints the package's path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
build="$root/build-package"
cmake -S "$root" -B "$build" -DEDITOR_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_TESTS=OFF \
    -DEDITOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -f "$build"/nubiraka-editor_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$root/dist"
rm -f "$root"/dist/nubiraka-editor_*.deb
package="$(ls "$build"/nubiraka-editor_*.deb)"
cp "$package" "$root/dist/"
echo "$root/dist/$(basename "$package")"
