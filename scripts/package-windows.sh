#!/usr/bin/env bash
# Builds the Windows release of the editor (MinSizeRel, stripped, one static
# executable) and writes dist/nubiraka-editor-windows-x64.zip with it and a
# short README. Fails if the executable would need any DLL that Windows
# itself does not ship.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows-release"
stage="$build/package"
zipfile="$root/dist/nubiraka-editor-windows-x64.zip"

"$root/scripts/ensure-packages.sh"
cmake -S "$root" -B "$build" -DEDITOR_WARNINGS_AS_ERRORS=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DEDITOR_BUILD_TESTS=OFF -DEDITOR_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_EXE_LINKER_FLAGS_MINSIZEREL=-s -Wl,--no-insert-timestamp" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target nubiraka-editor

rm -rf "$stage"
mkdir -p "$stage" "$root/dist"
# Stripped by the linker (-s): strip itself would stamp the time into the file.
cp "$build/win32_window/nubiraka-editor.exe" "$stage/nubiraka-editor.exe"

# Only DLLs that come with every Windows.
system_dlls='^(advapi32|comctl32|comdlg32|gdi32|kernel32|msvcrt|ole32|shell32|user32|uxtheme)\.dll$'
dlls="$(x86_64-w64-mingw32-objdump -p "$stage/nubiraka-editor.exe" | sed -n 's/^\s*DLL Name: //p')"
foreign="$(grep -v -i -E "$system_dlls" <<<"$dlls" || true)"
if [ -n "$foreign" ]; then
    echo "nubiraka-editor.exe needs DLLs that Windows does not ship:" >&2
    echo "$foreign" >&2
    exit 1
fi

# The one version number, from the project.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"

# UTF-8 with a byte-order mark and CRLF line ends, so that Notepad shows it right.
{
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' <<'EOF'
ヌビラカ Editor @VERSION@（Windows 版）

ヌビラカのセーブファイルのパラメータ（資金、HP、カード、武将のレベル・経験値・総NP）を変更するツールです。

使い方
1. この zip ファイルを好きなフォルダに展開します。
2. nubiraka-editor.exe を起動します。
3. 「選択」を押し、セーブファイル（ヌビラカS?.QXD）を選びます。
   選んだファイルと同じフォルダにバックアップが作られます
   （ヌビラカSA.QXD なら ヌビラカSA.BAK）。
4. 変更する値にチェックを入れ、値を入力するか「推奨」を押してから、「実行」を押します。

インストールは不要です。このプログラムが書き込むのは選んだセーブファイルとそのバックアップだけです。
不要になったら、展開したフォルダごと削除してください。


ヌビラカ Editor @VERSION@ (Windows)

A tool that changes the parameters in a ヌビラカ save file: gold, HP, cards,
and each general's level, experience and total NP.

How to use
1. Unzip this archive into any folder.
2. Start nubiraka-editor.exe.
3. Press 選択 (select) and pick the save file (ヌビラカS?.QXD).
   A backup is written beside it, in the same folder
   (for ヌビラカSA.QXD: ヌビラカSA.BAK).
4. Tick the values to change, type them or press 推奨 (recommended),
   then press 実行 (execute).

Nothing is installed. The program writes only to the save file you pick and
to its backup. To remove it, delete the folder you unzipped it into.
EOF
} >"$stage/README-windows.txt"

# The same archive from the same sources: no time in the executable (above),
# the last commit's time on the files, no extra attributes.
stamp="$(git -C "$root" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || echo 202601010000)"
touch -t "$stamp" "$stage/nubiraka-editor.exe" "$stage/README-windows.txt"
rm -f "$zipfile"
(cd "$stage" && zip -q -X -9 "$zipfile" nubiraka-editor.exe README-windows.txt)

echo "$zipfile"
echo "nubiraka-editor.exe: $(stat -c %s "$stage/nubiraka-editor.exe") bytes; DLLs:" $dlls
