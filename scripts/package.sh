#!/usr/bin/env bash
# Makes both artefacts in dist/: the Debian package and, where its script is
# there, the Windows zip.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/package-debian.sh"
if [ -x "$root/scripts/package-windows.sh" ]; then
    "$root/scripts/package-windows.sh"
fi
