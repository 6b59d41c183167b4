// Access to a save file by handle. The file must already exist: it is opened
// for reading and writing (or for reading only), never created or truncated, shared with other
// readers, writers and renamers (Execute's write keeps writers out where it
// can), and bytes pass unchanged. Each operation opens the file, does its
// work and closes it; no handle outlives the operation. Beside it, the one
// way to write a new file in place of another. Each platform has its own
// source file; what both share is in save_file_common.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/system_error.h"

namespace engine {

std::filesystem::path PathFromUtf8(const std::string& utf8Path);
std::string Utf8FromPath(const std::filesystem::path& path);

// Which file on the disk an open file is: device and inode on POSIX, volume
// serial and file index on Windows.
struct FileIdentity {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// When the file's contents, and anything about it, last changed (Windows: its
// last write and change times), as the file system keeps them.
struct FileTimes {
    std::chrono::system_clock::time_point Modified;
    std::chrono::system_clock::time_point Changed;
    bool operator==(const FileTimes&) const = default;
};

// What one look at an open file tells: which file it is, how long, and when it changed.
struct FileStatus {
    FileIdentity Identity;
    std::int64_t Length = 0;
    FileTimes Times;
};

enum class FileSharing {
    Shared,
    // Other programs may read but not write while it is open, where the
    // platform enforces it (Windows); shared as before when another program
    // already holds the file open for writing.
    DenyOtherWriters,
};

enum class FileAccess { ReadWrite, ReadOnly };

// A file lease (Linux): a read lease is granted while no descriptor has the
// file open for writing, a write lease while none has it open at all; while it
// is held, another program's open that conflicts with it waits until it is
// released.
enum class LeaseKind { Read, Write };
enum class Lease {
    Granted,
    InUse,   // a descriptor that conflicts is open: a writer, for a read lease
    NotHad,  // no leases here: Windows, a file of another owner, NFS, FUSE
};

class SaveFile {
public:
    // An unopened file when the path cannot be opened so.
    explicit SaveFile(const std::string& utf8Path, FileSharing sharing = FileSharing::Shared,
                      FileAccess access = FileAccess::ReadWrite);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    bool IsOpen() const;
    std::optional<FileStatus> Status();
    // Each returns the count actually read or written.
    std::size_t ReadAt(std::int64_t offset, std::uint8_t* into, std::size_t count);
    std::size_t WriteAt(std::int64_t offset, const std::uint8_t* from, std::size_t count);
    // False when what was written may not have reached the disk.
    bool Flush();
    // False when what was written may not have reached the file. Releases
    // the lease first.
    bool Close();
    // Why the last call that did not do all it was asked failed, as the
    // system said at that call: the open, a status, read, write, flush or
    // close. None for a transfer cut short without an error (the file ended).
    SystemError LastError() const;

    // A read lease needs a read-only open. Held only for moments, never
    // across a message box: another program's open waits on it.
    Lease TakeLease(LeaseKind kind);
    void ReleaseLease();
    // Two changes to the file this far apart or more get different times.
    std::chrono::nanoseconds TimeGranularity();

private:
    // A descriptor, or a Windows HANDLE; -1 when not open on either.
    std::intptr_t handle_ = -1;
    bool leased_ = false;
    SystemError error_;
};

// A file-size limit then makes a write fail instead of ending the program;
// nothing on Windows, which has no such signal (see the Windows source for Wine).
void IgnoreFileSizeSignal();

// A new file at toUtf8 holding these bytes, with the permissions or marks of
// the file it replaces: written to a temporary name of
// this editor's own beside it, flushed to the disk, and renamed over, so a
// file, link or hard link standing there is replaced as a name and what it
// pointed to is untouched. On any failure the target stays as it was and the
// result is false, with its cause; a folder at the target's name is left alone.
FileResult WriteFileReplacing(const std::uint8_t* bytes, std::size_t count,
                              const std::string& toUtf8);

// The same into a folder just made by the caller, where no one else writes:
// the temporary takes the given name (see TemporaryNameFor), so that what a
// killed run left there can be found without listing the folder.
FileResult WriteFileReplacing(const std::uint8_t* bytes, std::size_t count,
                              const std::string& toUtf8, const std::string& temporaryName);

// Removes what temporaries of this process still stand: those whose removal
// failed when their write did (on Windows, a scanner holding them). Each
// command calls it as it ends.
void RemoveLiveTemporaries();

// A temporary younger than this may belong to a run still writing it.
inline constexpr std::chrono::minutes LeftoverAge{10};

// False where another program holds the file so that a rename cannot
// replace it (on Windows, open without delete sharing); POSIX stops none.
bool CanBeReplaced(const std::string& utf8Path);

// ---- Replacing a save by another's bytes ----------------------------------

// Where the path really leads, every link on the way followed (realpath, or
// the path of the file opened by it on Windows); none when nothing stands there.
std::optional<std::string> FinalPath(const std::string& utf8Path);

// True when the file the path leads to is a plain file with this one name: a
// rename over a file with other names (hard links) would leave them the old bytes.
bool HasOneName(const std::string& utf8Path);

// What the save must still be for ReplaceIfUnchanged to replace it, and how to
// read what the game wrote into it while it was replaced.
struct ReplacementCheck {
    FileIdentity Identity;                // the file the save's name led to
    std::span<const std::uint8_t> Holds;  // every byte it held
    std::size_t MaxLength = 0;            // the most read of what was written since
    int MaxReads = 0;                     // reads of it until two agree
    std::chrono::milliseconds RereadAfter{0};
};

enum class Replacement {
    Replaced,
    Changed,  // no longer that file or those bytes: nothing replaced
    Failed,   // nothing replaced
    // Another program kept it open across the tries, so that no rename could
    // replace it (Windows): nothing replaced.
    Held,
};

// Puts `bytes` in place of the file the path leads to (its final path, so a
// link stays a link), with that file's permissions, only if it is still the
// file and the bytes of `check`: the new file is written beside it and
// flushed first, then the file is checked on an open handle, and the rename
// follows at once. A file with more than one name is not replaced. On POSIX
// the old file stays open across the rename and is read once more after it:
// what another program wrote into it since the check lands in `writtenSince`,
// once two reads agree (empty when nothing changed, or no two reads agreed).
// Windows refuses a rename over a file held open, so there the check's handle
// is closed right before it, a rename refused so is tried again after a
// pause (checked again first), and `writtenSince` stays empty. On Failed or
// Held, `error` says why, where the system said.
Replacement ReplaceIfUnchanged(const std::string& utf8Path, const ReplacementCheck& check,
                               std::span<const std::uint8_t> bytes,
                               std::vector<std::uint8_t>& writtenSince, SystemError& error);

// Removes from that folder the temporaries that WriteFileReplacing names and a
// killed run left behind, once they are older than LeftoverAge; nothing else,
// and never a folder or a link.
void RemoveLeftoverTemporaries(const std::string& folderUtf8);

// True when a file, folder or link last changed at `modified` can no longer
// be one that a run is still writing.
bool IsLeftover(std::chrono::system_clock::time_point modified);

// True for a file name that WriteFileReplacing gives its temporaries.
bool IsTemporaryName(std::string_view fileName);

// A temporary's name of the form IsTemporaryName accepts, always the same for
// the same key.
std::string TemporaryNameFor(std::string_view key);

// ---- Folders -------------------------------------------------------------
// Links (symbolic links, and junctions on Windows) are reported and handled as
// links: never followed, never listed into, never removed as files or folders.

enum class EntryKind { File, Folder, Link, Other };

// A time not known: never taken for a leftover's.
inline constexpr std::chrono::system_clock::time_point UnknownTime =
    std::chrono::system_clock::time_point::max();

struct FolderEntry {
    std::string Name;  // UTF-8
    EntryKind Kind = EntryKind::Other;
    std::chrono::system_clock::time_point Modified = UnknownTime;
};

// The entries of a folder, without "." and "..", in no particular order. None
// when it cannot be listed, or is itself a link. A file's Modified is known;
// a folder's or a link's may be UnknownTime (POSIX takes their kind from the
// listing alone): EntryAt tells it. `error`, where given, says why none.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folderUtf8,
                                                   SystemError* error = nullptr);

// What stands at the path, the last name not followed; none when nothing does.
std::optional<FolderEntry> EntryAt(const std::string& pathUtf8);

enum class MadeFolder {
    Made,     // this call made it
    Existed,  // a real folder stood there already
    Failed,   // not made, and what stands there (a file, a link) is no folder
};
// `error`, where given, says why it Failed.
MadeFolder MakeFolder(const std::string& pathUtf8, SystemError* error = nullptr);

// Each false when nothing was removed: a link, a folder or a file of another
// kind at the name stays.
bool RemovePlainFile(const std::string& pathUtf8);
bool RemoveEmptyFolder(const std::string& pathUtf8);

// The whole of a plain file not longer than maxBytes; none otherwise.
std::optional<std::vector<std::uint8_t>> ReadSmallFile(const std::string& pathUtf8,
                                                       std::size_t maxBytes);
// The same into `into`, whose storage is kept; false, and `into` undefined,
// otherwise. `error`, where given, says why, where the system said.
bool ReadSmallFileInto(const std::string& pathUtf8, std::size_t maxBytes,
                       std::vector<std::uint8_t>& into, SystemError* error = nullptr);

// Whether the plain file at the path holds exactly these bytes. Read piece
// by piece, it stops at the first piece that differs, so a file unlike them
// costs little more than its open.
bool FileHolds(const std::string& pathUtf8, std::span<const std::uint8_t> bytes);

// The folder's entries reach the disk: a name made or removed in it survives a crash.
FileResult FlushFolder(const std::string& folderUtf8);

// ---- Leases and writers ----------------------------------------------------

// A lease's break signal (SIGIO) then never ends the program; called before
// the first lease. Where it is not, no lease is taken. Nothing on Windows.
void IgnoreLeaseBreakSignal();

// True where another program holds the file open for writing, as Windows
// tells it: a read-only open that refuses to share writing fails with a
// sharing violation. That open is closed at once. False on POSIX.
bool HeldOpenForWriting(const std::string& utf8Path);

// Tests: every lease NotHad, as on a file system without leases.
void RefuseLeases(bool refuse);

}  // namespace engine
