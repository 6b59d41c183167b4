#!/usr/bin/env bash
# Installs the missing Debian packages of the groups named on the command line
# (every group of debian-packages.txt when none is named).
# As root it installs them; otherwise it prints the one line to run.
# Usage: scripts/ensure-packages.sh [GROUP...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
list="$here/debian-packages.txt"

# The lists name what Debian 12 and 13 both have; elsewhere a name may be
# missing, and apt-get says which.
release="$(. /etc/os-release 2>/dev/null && echo "${ID:-}-${VERSION_CODENAME:-}")" || release=""
case "$release" in
debian-bookworm | debian-trixie) ;;
*) echo "ensure-packages: the package lists are for Debian 12 and 13, not '$release'" >&2 ;;
esac

groups=("$@")
if [ ${#groups[@]} -eq 0 ]; then
    mapfile -t groups < <(sed -n 's/^\[\(.*\)\]$/\1/p' "$list")
fi
wanted=()
for group in "${groups[@]}"; do
    grep -Fxq "[$group]" "$list" || {
        echo "ensure-packages: no group [$group] in $list" >&2
        exit 2
    }
    mapfile -t -O "${#wanted[@]}" wanted < <(
        awk -v header="[$group]" '/^\[/ { inside = ($0 == header); next }
                                  inside && !/^[[:space:]]*(#|$)/ { print $1 }' "$list")
done

missing=()
for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
else
    echo "Missing Debian packages. Run this once, then try again:"
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
fi
