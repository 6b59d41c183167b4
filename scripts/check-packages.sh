#!/usr/bin/env bash
# Makes both packages, makes the Debian one a second time from nothing and
# compares the two byte for byte, and tries it as a user gets it: runs lintian
# on it (any error or warning fails), installs it with its dependencies, checks
# its files, menu entry, metainfo, copyright, manual page and README, starts the
# installed editor on a virtual display, closes it with its 終了 button and
# expects exit status 0, then removes the package. Checks the Windows zip's
# folder and texts, and the executable's icon and version resource.
# Runs as root (it installs and removes the package).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-packages.sh" editor windows package check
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

echo "== the same package again, built from nothing"
# Two builds of one commit give the same bytes: the first package is put
# aside, the Release build removed and made anew.
first_build="$(mktemp -d)"
cp "$deb" "$first_build/"
rm -rf "$root/build-package"
"$root/scripts/package-debian.sh" >/dev/null
if ! cmp "$first_build/$(basename "$deb")" "$deb"; then
    for made in "$first_build/$(basename "$deb")" "$deb"; do
        echo "-- $made"
        ar tvO "$made"
        dpkg-deb --contents "$made" | md5sum
    done
    fail "two builds of one commit gave different packages"
fi
rm -r "$first_build"
echo "the two builds are byte for byte the same"

echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
echo "$contents"

version="$(dpkg-deb --field "$deb" Version)"
upstream="${version%-*}"  # the project's version, without the package's revision
[ "$(basename "$deb")" = "nubiraka-editor_${version}_amd64.deb" ] ||
    fail "the file name does not carry the package's version $version"
depends="$(dpkg-deb --field "$deb" Depends)"
depended="$(sed -e 's/ *([^)]*)//g' -e 's/, */\n/g' <<<"$depends")"
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-ipafont-gothic \
    qt6-translations-l10n; do
    grep -Fxq "$needed" <<<"$depended" || fail "Depends lacks $needed: $depends"
done
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the section is not games"

echo "== lintian"
# Info tags are shown too; errors and warnings fail the check.
lintian --display-info --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

desktop_entry="$(grep -E '^\./usr/share/applications/[^/]+\.desktop$' <<<"$contents")" ||
    fail "no desktop entry in the package"
app_id="$(basename "$desktop_entry" .desktop)"
expected=(
    ./usr/games/nubiraka-editor
    ./usr/share/man/man6/nubiraka-editor.6.gz
    ./usr/share/doc/nubiraka-editor/copyright
    ./usr/share/doc/nubiraka-editor/changelog.Debian.gz
    "./usr/share/metainfo/$app_id.metainfo.xml"
    "./usr/share/mime/packages/$app_id.xml"
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"
    ./usr/share/doc/nubiraka-editor/README.md.gz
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
[ -x /usr/games/nubiraka-editor ] || fail "/usr/games/nubiraka-editor is not installed"
remarks="$(desktop-file-validate "/usr/share/applications/$app_id.desktop" 2>&1)" || true
[ -z "$remarks" ] || fail "desktop-file-validate on the desktop entry: $remarks"
grep -Fxq "Icon=$app_id" "/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not name the installed icon"
grep -Fxq "Exec=nubiraka-editor %f" "/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not hand the editor the file it opens"
grep -Fxq "StartupWMClass=$app_id" "/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not name the window's class $app_id"
grep -Fxq "MimeType=application/x-nubiraka-save;" "/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not open the game's saves"
# A save is of that type by its name alone; another program's .qxd is not.
typed="$(mktemp -d)"
for name in ヌビラカSA.QXD ヌビラカsb.qxd other.qxd; do head -c 600 /dev/zero >"$typed/$name"; done
type_of() { gio info -a standard::content-type "$typed/$1" | sed -n 's/^ *standard::content-type: //p'; }
[ "$(type_of ヌビラカSA.QXD)" = application/x-nubiraka-save ] || fail "ヌビラカSA.QXD is $(type_of ヌビラカSA.QXD)"
[ "$(type_of ヌビラカsb.qxd)" = application/x-nubiraka-save ] || fail "ヌビラカsb.qxd is $(type_of ヌビラカsb.qxd)"
[ "$(type_of other.qxd)" != application/x-nubiraka-save ] || fail "other.qxd is taken for a save"
rm -r "$typed"
# Clean even at the pedantic level: nothing but the success line.
remarks="$(appstreamcli validate --pedantic --no-net "/usr/share/metainfo/$app_id.metainfo.xml" 2>&1)" || true
echo "$remarks"
# AppStream before 1.0 (Debian 12's 0.16) does not know the <developer>
# element yet and says so in one remark; any other remark fails there too.
appstream_version="$(appstreamcli --version | sed -n 's/^AppStream version: //p')"
if dpkg --compare-versions "$appstream_version" lt 1.0; then
    remarks="$(grep -vE "^(I: $app_id:[0-9]+: unknown-tag developer)?$" <<<"$remarks" |
        sed 's/^✔ Validation was successful: infos: 1$/✔ Validation was successful./')"
fi
[ "$remarks" = "✔ Validation was successful." ] || fail "appstreamcli has remarks on the metainfo"
grep -Fq "<id>$app_id</id>" "/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo's id is not the desktop entry's name $app_id"
copyright_line="$(grep -m1 '^Copyright (c) ' "$root/LICENSE")"
grep -Fxq "Copyright: ${copyright_line#Copyright (c) }" /usr/share/doc/nubiraka-editor/copyright ||
    fail "the copyright file lacks the project's copyright line"
# The README compressed, as Debian asks of documentation over 4 kB, and not beside it uncompressed.
readme=/usr/share/doc/nubiraka-editor/README.md.gz
gzip -t "$readme" || fail "$readme is not gzip"
[ ! -e /usr/share/doc/nubiraka-editor/README.md ] || fail "the README is installed uncompressed too"
zcat "$readme" | cmp -s - "$root/README.md" || fail "$readme is not the repository's README.md"
zgrep -q 'ヌビラカ Editor バックアップ' /usr/share/man/man6/nubiraka-editor.6.gz ||
    fail "the manual page does not name the backup history"
grep -Fq "<name>${copyright_line#Copyright (c) * }</name>" "/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo does not name the licence's holder as the developer"
grep -Fq "<release version=\"$upstream\"" "/usr/share/metainfo/$app_id.metainfo.xml" ||
    fail "the metainfo's release is not the project's version $upstream"
for size in "${sizes[@]}"; do
    png="/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
    file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not $size x $size"
done

echo "== starting /usr/games/nubiraka-editor"
# The installed program on X11 (the platform plugin the package must bring),
# on a virtual display with no window manager: the button is clicked, since
# nothing else would deliver a close.
export EDITOR_CLOSE_X=252 EDITOR_CLOSE_Y=124  # middle of 終了 in editor/form_layout.h
export EDITOR_APP_ID="$app_id"
xvfb-run -a -s '-screen 0 1024x768x24' bash -euo pipefail -c '
    QT_QPA_PLATFORM=xcb /usr/games/nubiraka-editor &
    editor=$!
    window="$(timeout 60 xdotool search --sync --onlyvisible --name "^ヌビラカ Editor\$" | head -n 1)" || {
        kill "$editor" 2>/dev/null || true
        echo "check-packages: the editor showed no window" >&2
        exit 1
    }
    echo "window $window: $(xdotool getwindowgeometry "$window" | tr "\n" " ")"
    # The class the desktop entry names in StartupWMClass.
    xdotool search --onlyvisible --class "^${EDITOR_APP_ID//./\\.}\$" | grep -Fxq "$window" || {
        kill "$editor" 2>/dev/null || true
        echo "check-packages: the window'"'"'s class is not $EDITOR_APP_ID" >&2
        exit 1
    }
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
    folder="nubiraka-editor-$upstream"
    zip="$root/dist/$folder-windows-x64.zip"
    echo "== $(basename "$zip")"
    [ -f "$zip" ] || fail "no $(basename "$zip") in dist/"
    unzip -l "$zip"
    # One folder, named after the program and its version, and nothing beside it.
    [ "$(unzip -Z1 "$zip" | grep -v "^$folder/" || true)" = "" ] || fail "the zip holds files outside $folder/"
    for file in nubiraka-editor.exe README-windows.txt LICENSE.txt; do
        unzip -Z1 "$zip" | grep -Fxq "$folder/$file" || fail "the zip lacks $folder/$file"
    done
    unzip -p "$zip" "$folder/LICENSE.txt" | grep -q 'MIT License' || fail "the zip's LICENSE.txt is not the licence"
    unzip -p "$zip" "$folder/README-windows.txt" | grep -Fq 'LANG=ja_JP.UTF-8 wine nubiraka-editor.exe' ||
        fail "the zip's README does not say how to start it under Wine"
    # Its Japanese half and its English half say the same things.
    readme_text="$(unzip -p "$zip" "$folder/README-windows.txt" | tr -d '\r')"
    english_title="ヌビラカ Editor $upstream (Windows)"
    japanese_half="${readme_text%%"$english_title"*}"
    english_half="${readme_text#*"$english_title"}"
    [ "$japanese_half" != "$readme_text" ] || fail "the zip's README has no English half"
    for both in 元に戻す バックアップから戻す 戻す "バックアップから戻しました。" .BAK 資金 経験値 推奨 \
        "dpkg-reconfigure locales" "locale-gen ja_JP.UTF-8" "LANG=ja_JP.UTF-8 wine nubiraka-editor.exe"; do
        grep -Fq "$both" <<<"$japanese_half" || fail "the zip's README says $both only in English"
        grep -Fq "$both" <<<"$english_half" || fail "the zip's README says $both only in Japanese"
    done

    echo "== the executable's resources"
    scratch="$(mktemp -d)"
    unzip -q "$zip" "$folder/nubiraka-editor.exe" -d "$scratch"
    exe="$scratch/$folder/nubiraka-editor.exe"
    wrestool -l "$exe"
    # The icon Explorer shows: the first icon group, at every size from 16 to 256 px.
    wrestool -x --type=14 "$exe" >"$scratch/icon.ico"
    icon_sizes="$(icotool -l "$scratch/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')"
    [ "$icon_sizes" = "16 24 32 48 64 128 256 " ] || fail "the icon's sizes are '$icon_sizes'"
    # The version resource: its strings follow their names, in UTF-16.
    version_info="$(wrestool -x --raw --type=16 "$exe" | iconv -c -f UTF-16LE -t UTF-8 | tr '\0' '\n' |
        awk 'NF { if (key != "") { print key "=" $0; key = "" } }
             /(ProductName|FileDescription|FileVersion|ProductVersion|LegalCopyright|OriginalFilename)$/ {
                 match($0, /[A-Za-z]+$/); key = substr($0, RSTART) }')"
    echo "$version_info"
    for expected_value in "ProductName=ヌビラカ Editor" "FileDescription=ヌビラカ Editor" \
        "FileVersion=$upstream" "ProductVersion=$upstream" "LegalCopyright=$copyright_line" \
        "OriginalFilename=nubiraka-editor.exe"; do
        grep -Fxq "$expected_value" <<<"$version_info" || fail "the version resource lacks $expected_value"
    done
    wrestool -x --raw --type=24 "$exe" | grep -Fq "name=\"NubirakaEditor\" version=\"$upstream.0\"" ||
        fail "the manifest does not carry the version $upstream.0"
    manifest="$(wrestool -x --raw --type=24 "$exe")"
    # Windows 7, 8, 8.1 and 10 (and 11), as the READMEs name them.
    for os_id in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
        1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
        grep -Fq "<supportedOS Id=\"{$os_id}\"/>" <<<"$manifest" || fail "the manifest lacks supportedOS $os_id"
    done
    grep -Fq '<requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
        fail "the manifest does not ask to run as the invoker"
    rm -rf "$scratch"
fi

echo "== removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y nubiraka-editor
[ ! -e /usr/games/nubiraka-editor ] || fail "/usr/games/nubiraka-editor is still there after removal"
trap - EXIT
echo "check-packages: passed"
