#!/usr/bin/env bash
# Cross-builds the Windows programs and their tests in build-windows/ (the
# preset "windows") with Debian's mingw-w64, after making sure the packages
# are there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" editor tests windows wine
cd "$root"
cmake --preset windows >/dev/null
cmake --build --preset windows --parallel "$(nproc)"
