#!/usr/bin/env bash
# Makes both packages and tries the Debian one as a user gets it: installs it
# with its dependencies, checks its files, menu entry and metainfo, starts the
# installed editor on a virtual display, closes it with its 終了 button and
# expects exit status 0, then removes the package. Lists the Windows zip.
# Runs as root (it installs and removes the package).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh"
"$root/scripts/package.sh"

fail() {
    echo "check-packages: $*" >&2
    exit 1
}

shopt -s nullglob
debs=("$root"/dist/nubiraka-editor_*_amd64.deb)
shopt -u nullglob
[ ${#debs[@]} -eq 1 ] || fail "expected one Debian package in dist/, found ${#debs[@]}"
deb="${debs[0]}"
echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
echo "$contents"

version="$(dpkg-deb --field "$deb" Version)"
[ "$(basename "$deb")" = "nubiraka-editor_${version}_amd64.deb" ] ||
    fail "the file name does not carry the package's version $version"
depends="$(dpkg-deb --field "$deb" Depends)"
depended="$(sed -e 's/ *([^)]*)//g' -e 's/, */\n/g' <<<"$depends")"
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-ipafont-gothic \
    qt6-translations-l10n; do
    grep -Fxq "$needed" <<<"$depended" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the section is not games"

desktop_entry="$(grep -E '^\./usr/share/applications/[^/]+\.desktop$' <<<"$contents")" ||
    fail "no desktop entry in the package"
app_id="$(basename "$desktop_entry" .desktop)"
expected=(
    ./usr/bin/nubiraka-editor
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    ./usr/share/doc/nubiraka-editor/README.md
)
sizes=(16 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
    grep -Fxq "$path" <<<"$contents" || fail "the package lacks $path"
done

remove_package() {
    if dpkg-query -W -f='${Status}' nubiraka-editor 2>/dev/null | grep -q 'install ok installed'; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y nubiraka-editor
    fi
}
trap remove_package EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"

echo "== the installed files"
[ -x /usr/bin/nubiraka-editor ] || fail "/usr/bin/nubiraka-editor is not installed"
desktop-file-validate "/usr/share/applications/$app_id.desktop"
grep -Fxq "Icon=$app_id" "/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not name the installed icon"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
grep -Fq "<release version=\"$version\"" "/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo's release is not the package's version $version"
for size in "${sizes[@]}"; do
    png="/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not $size x $size"
done

echo "== starting /usr/bin/nubiraka-editor"
# The installed program on X11 (the platform plugin the package must bring),
# on a virtual display with no window manager: the button is clicked, since
# nothing else would deliver a close.
export EDITOR_CLOSE_X=252 EDITOR_CLOSE_Y=124  # middle of 終了 in editor/form_layout.h
xvfb-run -a -s '-screen 0 1024x768x24' bash -euo pipefail -c '
    QT_QPA_PLATFORM=xcb /usr/bin/nubiraka-editor &
    editor=$!
    window="$(timeout 60 xdotool search --sync --onlyvisible --name "^ヌビラカ Editor\$" | head -n 1)" || {
        kill "$editor" 2>/dev/null || true
        echo "check-packages: the editor showed no window" >&2
        exit 1
    }
    echo "window $window: $(xdotool getwindowgeometry "$window" | tr "\n" " ")"
    xdotool mousemove --window "$window" "$EDITOR_CLOSE_X" "$EDITOR_CLOSE_Y" click 1
    if ! timeout 60 tail --pid="$editor" -f /dev/null; then
        kill "$editor" 2>/dev/null || true
        echo "check-packages: the editor did not close" >&2
        exit 1
    fi
    status=0
    wait "$editor" || status=$?
    echo "exit status $status"
    [ "$status" -eq 0 ]
'

if [ -x "$root/scripts/package-windows.sh" ]; then
    zip="$root/dist/nubiraka-editor-windows-x64.zip"
    echo "== $(basename "$zip")"
    unzip -l "$zip"
    unzip -Z1 "$zip" | grep -q 'nubiraka-editor\.exe$' || fail "the zip holds no nubiraka-editor.exe"
fi

echo "== removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y nubiraka-editor
[ ! -e /usr/bin/nubiraka-editor ] || fail "/usr/bin/nubiraka-editor is still there after removal"
trap - EXIT
echo "check-packages: passed"
