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
inline constexpr const char* ChangedSinceSelect =
    "セーブファイルが選択後に変更されています。もう一度選択してください。";
inline constexpr const char* BackupFailed = "バックアップファイルを作成できませんでした。";
inline constexpr const char* SaveBeingWritten =
    "セーブファイルが書き込み中です。ゲームを閉じてから、もう一度選択してください。";
inline constexpr const char* BackupNotEditable =
    "このファイルはバックアップです。編集はできません。戻すには、ゲームを閉じてから、"
    "このファイルをセーブファイルの上にコピーしてください。";

// The lines under ConfirmEdit, one per ticked value; each {} takes the next
// piece in turn.
inline constexpr const char* ConfirmLine = "{}：{} → {}";  // what, now, to be written
inline constexpr const char* ConfirmEveryCard = "{}（{}件すべて）";
inline constexpr const char* ConfirmOneGeneral = "{}（武将{}）";
inline constexpr const char* ConfirmEveryGeneral = "{}（武将{}人すべて）";
// Where the entries to be written do not all hold the same value now.
inline constexpr const char* ConfirmMixedNow = "まちまち";

}  // namespace engine::messages
