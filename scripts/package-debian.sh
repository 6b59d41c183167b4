#!/usr/bin/env bash
# Builds the Release editor in build-package/ (the preset "release-linux") and
# makes its Debian package, dist/nubiraka-editor_VERSION_amd64.deb; prints the
# package's path. Two runs on one commit make the same bytes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" editor package
build="$root/build-package"
cd "$root"
cmake --preset release-linux >/dev/null
cmake --build --preset release-linux --parallel "$(nproc)"
rm -f "$build"/nubiraka-editor_*.deb
# The same package from the same commit: CPack gives every member, and the
# archive itself, the last commit's time instead of the build's.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 1767225600)"
export SOURCE_DATE_EPOCH
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$root/dist"
rm -f "$root"/dist/nubiraka-editor_*.deb
package="$(ls "$build"/nubiraka-editor_*.deb)"
cp "$package" "$root/dist/"
echo "$root/dist/$(basename "$package")"
