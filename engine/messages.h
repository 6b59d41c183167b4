// Every text the program shows in a message box, named once.
#pragma once

namespace engine::messages {

inline constexpr const char* Title = "ヌビラカ Editor";

inline constexpr const char* WorkAreaFailed = "作業領域の確保に失敗しました。";
inline constexpr const char* OpenFailed = "ファイルのオープンに失敗しました。";
inline constexpr const char* SearchFailed = "アドレスの検索に失敗しました。";
inline constexpr const char* NoFileSelected = "セーブファイルが選択されていません。";
inline constexpr const char* NotLocated = "アドレスの検索に失敗しています。";
inline constexpr const char* ConfirmEdit = "パラメータを改造しても宜しいですか？";
inline constexpr const char* EditDone = "パラメータを改造しました。";
inline constexpr const char* WriteFailed = "セーブファイルへの書き込みに失敗しました。";
inline constexpr const char* UndoFailed =
    "セーブファイルへの書き込みに失敗し、元に戻せませんでした。バックアップから戻してください。";
inline constexpr const char* ChangedSinceSelect =
    "セーブファイルが選択後に変更されています。もう一度選択してください。";
inline constexpr const char* BackupFailed = "バックアップファイルを作成できませんでした。";
inline constexpr const char* SaveBeingWritten =
    "セーブファイルが書き込み中です。ゲームを閉じてから、もう一度選択してください。";
inline constexpr const char* BackupNotEditable =
    "このファイルはバックアップです。編集はできません。戻すには、セーブファイルを選択してから、"
    "メニューの「バックアップから戻す」を使ってください。";

// The backup menu.
inline constexpr const char* ConfirmRestore = "{} を {} の状態に戻しても宜しいですか？";
inline constexpr const char* RestoreFailed =
    "バックアップから戻せませんでした。セーブファイルは元のままです。";
inline constexpr const char* NoBackupCopies = "このセーブファイルのバックアップはまだありません。";
inline constexpr const char* NoBackupFolder = "バックアップフォルダーはまだありません。";
inline constexpr const char* FolderNotShown = "フォルダーを開けませんでした。";
inline constexpr const char* SameAsNow = "このバックアップは現在のセーブファイルと同じ内容です。";
inline constexpr const char* Restored = "バックアップから戻しました。";
// The version box: the program and its version, the licence, where the history is kept.
inline constexpr const char* AboutText =
    "{}\n\nMIT License  Copyright (c) 2026 ヌビラカ Editor contributors\n\n"
    "バックアップは、選んだセーブファイルと同じフォルダーの「{}」に保存されます。";

// The lines under ConfirmEdit, one per ticked value; each {} takes the next
// piece in turn.
inline constexpr const char* ConfirmLine = "{}：{} → {}";  // what, now, to be written
inline constexpr const char* ConfirmEveryCard = "{}（{}件すべて）";
inline constexpr const char* ConfirmOneGeneral = "{}（武将{}）";
inline constexpr const char* ConfirmEveryGeneral = "{}（武将{}人すべて）";
// The HP as its field shows it, and the other word of the two where they differ.
inline constexpr const char* ConfirmHpFirstWord = "{}（{}）";
// Where the entries to be written do not all hold the same value now.
inline constexpr const char* ConfirmMixedNow = "まちまち";

}  // namespace engine::messages
