#!/usr/bin/env bash
# Configures and builds the project in build/ (the preset "linux") after
# making sure its packages are there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" editor tests
cd "$root"
cmake --preset linux >/dev/null
cmake --build --preset linux --parallel "$(nproc)"
