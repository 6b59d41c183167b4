#!/usr/bin/env bash
# Builds the Windows release of the editor (MinSizeRel, stripped, one static
# executable) and writes dist/nubiraka-editor-VERSION-windows-x64.zip: one
# folder nubiraka-editor-VERSION with the executable, a short README and the
# licence. Fails if the executable would need any DLL that Windows itself does
# not ship.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-windows-release"
stage="$build/package"

"$root/scripts/ensure-packages.sh" editor windows package
# The preset "release-windows": MinSizeRel, linked stripped and without a time stamp.
(cd "$root" && cmake --preset release-windows >/dev/null &&
    cmake --build --preset release-windows --parallel "$(nproc)")

# The one version number, from the project.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
folder="nubiraka-editor-$version"
zipfile="$root/dist/$folder-windows-x64.zip"

rm -rf "$stage"
mkdir -p "$stage/$folder" "$root/dist"
# Stripped by the linker (-s): strip itself would stamp the time into the file.
exe="$stage/$folder/nubiraka-editor.exe"
cp "$build/win32_window/nubiraka-editor.exe" "$exe"

# Only DLLs that come with every Windows.
system_dlls='^(advapi32|comctl32|comdlg32|gdi32|kernel32|msvcrt|ole32|shell32|user32|uxtheme)\.dll$'
# The import table as the build's reader (tools/pe_imports.cpp) lists it.
reader="$build/tools/pe_imports"
dlls="$("$reader" "$exe" | sed 's/!.*//' | sort -uf)"
foreign="$(grep -v -i -E "$system_dlls" <<<"$dlls" || true)"
if [ -n "$foreign" ]; then
    echo "nubiraka-editor.exe needs DLLs that Windows does not ship:" >&2
    echo "$foreign" >&2
    exit 1
fi

# Nothing imported that Windows 7 SP1 lacks, or the program would not start there.
cmake -DPE_IMPORTS="$reader" -DPROGRAM="$exe" \
    -P "$root/tests/check_windows7_imports.cmake" >/dev/null

# UTF-8 with a byte-order mark and CRLF line ends, so that Notepad shows it right.
{
    printf '\xEF\xBB\xBF'
    sed -e "s/@VERSION@/$version/" -e 's/$/\r/' <<'EOF'
ヌビラカ Editor @VERSION@（Windows 版）

ヌビラカのセーブファイルのパラメータ（資金、HP、カード、武将のレベル・経験値・総NP）を変更するツールです。
Windows 7 SP1、8.1、10、11（64 ビット版）で動きます。

使い方
1. この zip ファイルを好きなフォルダに展開します。
2. nubiraka-editor.exe を起動します。
   署名のないプログラムなので、インターネットから入手した場合、Windows が
   「Windows によって PC が保護されました」と表示することがあります。
   「詳細情報」を押してから「実行」を押すと起動します。
3. 「選択」を押し、セーブファイル（ヌビラカS?.QXD）を選びます。
   選んだファイルと同じフォルダにバックアップが作られます
   （ヌビラカSA.QXD なら ヌビラカSA.BAK）。
   同じフォルダの「ヌビラカ Editor バックアップ」フォルダには、それまでの
   セーブファイルの写しが、日時の名前のフォルダ（例: 2026-12-20 10-19-11.123）
   の中に同じファイル名で残ります（セーブファイルごとに最大 30 個、最初のものは
   消されません）。
4. 変更する値にチェックを入れ、値を入力するか「推奨」を押してから、「実行」を
   押します。起動したときは 資金、心臓、カード、経験値 にチェックが入っています。
   チェックの入った値は、欄を変えていなくても書き込まれます。
   確認の画面には、書き込まれるすべての値が、今の値と書き込む値で並びます。
   何も書き込まないときは「キャンセル」を押します。

元に戻すには
「終了」の下の「元に戻す」を押します。そのセーブファイルの履歴にある写しが、
新しい順に、資金と HP とともに並びます。ウィンドウのメニューの
「バックアップから戻す」でも同じです（ウィンドウ内の右クリック、メニューキー、
Shift+F10、または Alt+Space）。写しを選んで「戻す」を押し、確認で OK を押すと、
今のセーブファイルを履歴に残してから、選んだ写しに置き換え、
「バックアップから戻しました。」と表示します。
手作業で戻すには、ゲームを終了してから、「ヌビラカ Editor バックアップ」の
日時のフォルダにあるファイルを、セーブファイル（ヌビラカSA.QXD）に上書き
コピーします。セーブファイルの横の .BAK は「選択」のたびに置き換わるので、
「選択」「実行」のあとにもう一度「選択」すると、.BAK はもう変更後のセーブ
ファイルです。

Wine で使う場合
ゲームと同じく日本語ロケールで起動してください。そうしないと、メッセージや
ファイルを選ぶ画面の日本語が表示されません。
  LANG=ja_JP.UTF-8 wine nubiraka-editor.exe
そのロケールがシステムにない（locale -a に ja_JP.utf8 がない）と、Wine は
英語で動き、Wine のダイアログも英語になります。root で一度作ってください。
Debian では dpkg-reconfigure locales で ja_JP.UTF-8 UTF-8 を選びます。
Ubuntu では locale-gen ja_JP.UTF-8 です。

インストールは不要です。このプログラムが書き込むのは、選んだセーブファイルと
そのバックアップだけです。不要になったら、展開したフォルダごと削除してください。
ライセンスは MIT ライセンスです（LICENSE.txt）。


ヌビラカ Editor @VERSION@ (Windows)

A tool that changes the parameters in a ヌビラカ save file: gold, HP, cards,
and each general's level, experience and total NP.
It runs on Windows 7 SP1, 8.1, 10 and 11 (64-bit).

How to use
1. Unzip this archive into any folder.
2. Start nubiraka-editor.exe.
   The program is not signed: when it came from the internet, Windows may
   show "Windows protected your PC". Press "More info", then "Run anyway".
3. Press 選択 (select) and pick the save file (ヌビラカS?.QXD).
   A backup is written beside it, in the same folder
   (for ヌビラカSA.QXD: ヌビラカSA.BAK), and the folder
   "ヌビラカ Editor バックアップ" beside it keeps copies of the earlier states
   of the save under its own name, each in a folder named for when it was
   taken (for example 2026-12-20 10-19-11.123): up to 30 per save, the first
   one never removed.
4. Tick the values to change, type them or press 推奨 (recommended),
   then press 実行 (execute). At start 資金, 心臓, カード and 経験値 are
   ticked: a ticked value is written even when its field was not touched.
   The confirmation lists every value that will be written, as it is now
   and as it will be; press キャンセル to write nothing.

To undo
Press 元に戻す, under 終了: it lists the copies of the save in its history,
newest first, with their gold and HP. The window's menu item
バックアップから戻す does the same (a right-click in the window, the Menu key,
Shift+F10, or Alt+Space). Pick a copy, press 戻す and answer OK: the save as
it is now is kept in the history first, then the chosen copy takes its place,
and the editor says "バックアップから戻しました。".
By hand, with the game closed: copy a file from one of the dated folders in
"ヌビラカ Editor バックアップ" over the save (ヌビラカSA.QXD). The .BAK beside
the save is replaced at every 選択, so after 選択, 実行 and 選択 again it
already holds the edited save.

Under Wine
Start it with a Japanese locale, as the game itself needs; otherwise Wine
draws the message boxes and the file dialog without Japanese glyphs:
  LANG=ja_JP.UTF-8 wine nubiraka-editor.exe
Where the system lacks that locale (locale -a does not list ja_JP.utf8),
Wine runs in English and its own dialogs come up in English. Make it once,
as root: on Debian, dpkg-reconfigure locales and tick ja_JP.UTF-8 UTF-8;
on Ubuntu, locale-gen ja_JP.UTF-8.

Nothing is installed. The program writes only to the save file you pick and
to its backups. To remove it, delete the folder you unzipped it into.
It is free software under the MIT licence (LICENSE.txt).
EOF
} >"$stage/$folder/README-windows.txt"
{
    printf '\xEF\xBB\xBF'
    sed -e 's/$/\r/' "$root/LICENSE"
} >"$stage/$folder/LICENSE.txt"

# The same archive from the same sources: no time in the executable (above),
# the last commit's time on the files, no extra attributes.
stamp="$(git -C "$root" log -1 --format=%cd --date=format:%Y%m%d%H%M.%S 2>/dev/null || echo 202601010000)"
touch -t "$stamp" "$stage/$folder" "$stage/$folder"/*
rm -f "$root"/dist/nubiraka-editor-*windows-x64.zip
(cd "$stage" && zip -q -X -9 "$zipfile" "$folder" "$folder/nubiraka-editor.exe" \
    "$folder/README-windows.txt" "$folder/LICENSE.txt")

echo "$zipfile"
echo "nubiraka-editor.exe: $(stat -c %s "$exe") bytes; DLLs:" $dlls
