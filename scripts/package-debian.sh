#!/usr/bin/env bash
# Builds the Release editor in build-package/ (the preset "release-linux") and
# makes its Debian package, dist/nubiraka-editor_VERSION_amd64.deb; prints the
# package's path. Two runs on one commit make the same bytes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" editor package
build="$root/build-package"
cd "$root"
# The same package from the same commit. Qt's resource compiler stores each
# file's time: the window's icons get a fixed one, so that a build from
# nothing and one that reuses an older commit's icons agree (the compiler
# takes SOURCE_DATE_EPOCH before this, so it is not set for the build).
fixed_time=1767225600  # 2026-01-01 00:00 UTC
unset SOURCE_DATE_EPOCH
export QT_RCC_SOURCE_DATE_OVERRIDE="$fixed_time"
cmake --preset release-linux >/dev/null
cmake --build --preset release-linux --parallel "$(nproc)"
rm -f "$build"/nubiraka-editor_*.deb
# CPack gives every member, and the archive itself, the last commit's time
# instead of the build's.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo "$fixed_time")"
export SOURCE_DATE_EPOCH
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$root/dist"
rm -f "$root"/dist/nubiraka-editor_*.deb
package="$(ls "$build"/nubiraka-editor_*.deb)"
cp "$package" "$root/dist/"
echo "$root/dist/$(basename "$package")"
