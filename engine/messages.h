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
// BackupFailed's second line: which of the two backups is missing.
inline constexpr const char* BakNotMade =
    "作成できなかったのは .BAK ファイルです。履歴のコピーは作成しました。";
inline constexpr const char* HistoryCopyNotMade =
    "作成できなかったのは履歴のコピーです。.BAK ファイルは作成しました。";
inline constexpr const char* NeitherBackupMade =
    ".BAK ファイルも履歴のコピーも作成できませんでした。";
inline constexpr const char* SaveBeingWritten =
    "セーブファイルが書き込み中です。ゲームを閉じてから、もう一度選択してください。";
// Broken where a phrase ends: a message box under Wine wraps a line wider
// than about 22 Japanese characters wherever it reaches that width.
inline constexpr const char* BackupNotEditable =
    "このファイルはバックアップです。\n"
    "編集はできません。\n"
    "戻すには、セーブファイルを選択してから、\n"
    "メニューの「バックアップから戻す」を\n"
    "使ってください。";

// The backup menu.
inline constexpr const char* ConfirmRestore = "{} を\n{} の状態に\n戻しても宜しいですか？";
inline constexpr const char* RestoreFailed =
    "バックアップから戻せませんでした。セーブファイルは元のままです。";
inline constexpr const char* NoBackupCopies = "このセーブファイルのバックアップはまだありません。";
inline constexpr const char* NoBackupFolder = "バックアップフォルダーはまだありません。";
inline constexpr const char* FolderNotShown = "フォルダーを開けませんでした。";
inline constexpr const char* SameAsNow = "このバックアップは現在のセーブファイルと同じ内容です。";
inline constexpr const char* Restored = "バックアップから戻しました。";
// The version box: the program and its version, the licence, where the history is kept.
inline constexpr const char* AboutText =
    "{}\n\nMIT License\nCopyright (c) 2026\nヌビラカ Editor contributors\n\n"
    "バックアップは、選んだセーブファイルと\n同じフォルダーの\n「{}」に\n保存されます。";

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

// A failure's cause, the second line of its message.
namespace causes {
inline constexpr const char* DiskFull = "ディスクの空き容量が足りません。";
inline constexpr const char* OverQuota = "ディスクの使用量の上限を超えています。";
inline constexpr const char* ReadOnly = "ディスクかフォルダーが読み取り専用です。";
inline constexpr const char* NoPermission = "アクセスする権限がありません。";
inline constexpr const char* HeldByAnotherProgram = "ファイルが別のプログラムで使用中です。";
inline constexpr const char* PathTooLong = "パスが長すぎます。";
inline constexpr const char* InputOutput = "ディスクの読み書きでエラーが起きました。";
inline constexpr const char* NotFound = "ファイルまたはフォルダーが見つかりません。";
inline constexpr const char* NotAFolder = "パスの途中がフォルダーではありません。";
inline constexpr const char* IsAFolder = "同じ名前のフォルダーがあります。";
inline constexpr const char* AlreadyExists = "同じ名前のものがすでにあります。";
inline constexpr const char* TooManyLinks = "リンクが多すぎます。";
inline constexpr const char* TooManyOpenFiles = "開いているファイルが多すぎます。";
inline constexpr const char* FileTooLarge = "ファイルが大きすぎます。";
inline constexpr const char* OutOfMemory = "メモリが足りません。";
inline constexpr const char* Unknown = "システムのエラーです";  // with its code
}  // namespace causes

}  // namespace engine::messages
